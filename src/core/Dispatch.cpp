#include "core/Dispatch.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/Jumps.h"
#include "core/Text.h"
#include "vars/Dim.h"
#include "vars/LetCal.h"

namespace pz {
namespace {

using Handler = Key (*)(Machine&, std::string_view);

Key letcal(Machine& m, std::string_view a) { return Pz_letcal(m.store, a); }
Key dim(Machine& m, std::string_view a) { return Pz_dim(m.store, a); }
Key point(Machine& m, std::string_view a) { return Pz_point(m.store, m.turtle, a); }
Key rot(Machine& m, std::string_view a) { return Pz_rot(m.store, m.turtle, a); }
Key pen(Machine& m, std::string_view a) { return Pz_pen(m.store, m.turtle, a); }
Key run(Machine& m, std::string_view a) { return Pz_run(m.store, m.surface, m.turtle, a); }
Key end(Machine&, std::string_view) { return Key::end; }
Key nothing(Machine&, std::string_view) { return Key::none; }

struct Keyword {
  std::string_view word;
  Handler handler;  // null: reserved, but no statement of its own
};

// The command words in the order they are tested. Every word here but the
// empty one is reserved and cannot be declared.
constexpr Keyword kKeywords[] = {
    {"cal", letcal}, {"dim", dim},   {"goto", Pz_goto}, {"if", Pz_if}, {"let", letcal},
    {"point", point}, {"rot", rot},  {"pen", pen},      {"run", run},  {"end", end},
    {"", nothing},   {"then", nullptr},
};

// The handler of the first keyword equal to `command`; null for none. The
// empty word is no other keyword, so it is decided first.
Handler find(std::string_view command) {
  if (command.empty()) return nothing;
  for (const Keyword& k : kKeywords)
    if (!k.word.empty() && k.word[0] == command[0] && k.word == command) return k.handler;
  return nullptr;
}

// Whether the field still shows the memo's text: its version tells at once,
// and a field set to the same text again compares equal.
bool showsMemo(const Panel& panel, FieldMemo& memo, Field field) {
  std::uint64_t version = panel.Version(field);
  if (version == memo.version) return true;
  if (panel.Text(field) != memo.text) return false;
  memo.version = version;
  return true;
}

// NumVal of a state field, which is most often the text written after the
// statement before.
double readField(const Panel& panel, FieldMemo& memo, Field field) {
  if (showsMemo(panel, memo, field)) return memo.value;
  const std::string& text = panel.Text(field);
  memo = {text, NumVal(text), 0, false, panel.Version(field)};
  return memo.value;
}

// Whether `value` writes as the text the dispatcher last wrote into the
// field: it is the value written, or it is what that text reads as, below
// 1e5 where seven digits hold every two-decimal value, so the text comes back.
bool writesAsMemo(const FieldMemo& memo, float value) {
  if (!memo.written) return false;
  if (std::memcmp(&memo.source, &value, sizeof value) == 0) return true;
  return std::fabs(value) < 1e5f && value == float(memo.value);
}

// Writes `value` into the field with `format`, unless the field already
// shows the text that this value writes as.
template <typename Format>
void writeField(Panel& panel, FieldMemo& memo, Field field, float value, Format format) {
  bool same = writesAsMemo(memo, value);
  if (same && showsMemo(panel, memo, field)) return;
  if (!same) {
    memo.text.clear();
    memo.value = format(memo.text, value);
    memo.source = value;
    memo.written = true;
  }
  panel.SetText(field, memo.text);
  memo.version = panel.Version(field);
}

// Reads the four state fields; the pen is rounded straight from its number.
// False when one holds a value beyond its type.
bool readState(const Panel& panel, Machine& m, TurtleState& t) {
  return ToSingle(readField(panel, m.fields[0], Field::x), t.x) &&
         ToSingle(readField(panel, m.fields[1], Field::y), t.y) &&
         ToSingle(readField(panel, m.fields[2], Field::r), t.r) &&
         ToPen(readField(panel, m.fields[3], Field::pen), t.pen);
}

// Writes x, y and r with "#0.00" and the pen with NumStr, remembering what
// each text reads as.
void writeState(Panel& panel, Machine& m) {
  auto twoDecimals = [](std::string& text, float v) { return AppendFormatNumRead(text, v, kSingleDigits); };
  auto whole = [](std::string& text, float v) {
    AppendNumStr(text, v, kSingleDigits);
    return double(v);
  };
  writeField(panel, m.fields[0], Field::x, m.turtle.x, twoDecimals);
  writeField(panel, m.fields[1], Field::y, m.turtle.y, twoDecimals);
  writeField(panel, m.fields[2], Field::r, m.turtle.r, twoDecimals);
  writeField(panel, m.fields[3], Field::pen, float(m.turtle.pen), whole);
}

}  // namespace

Key SelCom(Panel& panel, Machine& machine, std::string_view command, std::string_view argument) {
  TurtleState start;
  if (!readState(panel, machine, start)) return Key::overflow;
  Handler handler = find(command);
  machine.turtle = start;
  Key key = handler != nullptr ? handler(machine, argument) : Key::nocom;
  if (key != Key::none && key != Key::end) machine.turtle = start;
  writeState(panel, machine);
  return key;
}

bool IsReservedWord(std::string_view word) {
  if (word.empty()) return false;
  for (const Keyword& k : kKeywords)
    if (k.word == word) return true;
  return false;
}

}  // namespace pz
