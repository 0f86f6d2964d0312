#include "core/Dispatch.h"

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

Handler find(std::string_view command) {
  for (const Keyword& k : kKeywords)
    if (k.word == command) return k.handler;
  return nullptr;
}

// Reads the four state fields; the pen is rounded straight from its number.
// False when one holds a value beyond its type.
bool readState(const Panel& panel, TurtleState& t) {
  return ToSingle(NumVal(panel.Text(Field::x)), t.x) && ToSingle(NumVal(panel.Text(Field::y)), t.y) &&
         ToSingle(NumVal(panel.Text(Field::r)), t.r) && ToPen(NumVal(panel.Text(Field::pen)), t.pen);
}

void writeState(Panel& panel, const TurtleState& t) {
  std::string text;
  text.reserve(32);
  AppendFormatNum(text, t.x, kSingleDigits);
  panel.SetText(Field::x, text);
  text.clear();
  AppendFormatNum(text, t.y, kSingleDigits);
  panel.SetText(Field::y, text);
  text.clear();
  AppendFormatNum(text, t.r, kSingleDigits);
  panel.SetText(Field::r, text);
  text.clear();
  AppendNumStr(text, t.pen, kSingleDigits);
  panel.SetText(Field::pen, text);
}

}  // namespace

Key SelCom(Panel& panel, Machine& machine, std::string_view command, std::string_view argument) {
  TurtleState start;
  if (!readState(panel, start)) return Key::overflow;
  Handler handler = find(command);
  machine.turtle = start;
  Key key = handler != nullptr ? handler(machine, argument) : Key::nocom;
  if (key != Key::none && key != Key::end) machine.turtle = start;
  writeState(panel, machine.turtle);
  return key;
}

bool IsReservedWord(std::string_view word) {
  if (word.empty()) return false;
  for (const Keyword& k : kKeywords)
    if (k.word == word) return true;
  return false;
}

}  // namespace pz
