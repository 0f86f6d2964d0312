#include "engine/Dispatch.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "base/Keywords.h"
#include "engine/Jumps.h"
#include "base/NumberReading.h"
#include "base/NumberWriting.h"
#include "base/TwoDecimals.h"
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
Key run(Machine& m, std::string_view a) { return Pz_run(m.store, m.surface, m.headings, m.turtle, a); }
Key end(Machine&, std::string_view) { return Key::end; }
Key nothing(Machine&, std::string_view) { return Key::none; }

// The handler of each keyword, in the order of `Keyword`; null: reserved, but
// no statement of its own.
constexpr Handler kHandlers[] = {letcal, dim, Pz_goto, Pz_if, letcal, point, rot, pen, run, end, nullptr};
static_assert(std::size(kHandlers) == kKeywordCount);

// The handler of the command word; null for a word that is no command. The
// empty word is a statement that does nothing.
Handler find(std::string_view command) {
  if (command.empty()) return nothing;
  std::optional<Keyword> k = FindKeyword(command);
  return k ? kHandlers[std::size_t(*k)] : nullptr;
}

// Narrows the memo's number to the field's type: a single, or the pen
// rounded straight from its number.
void narrow(FieldMemo& memo, Field field) {
  if (field == Field::pen) {
    std::int16_t pen = 0;
    memo.fits = ToPen(memo.value, pen);
    memo.state = pen;
  } else {
    float single = 0;
    memo.fits = ToSingle(memo.value, single);
    memo.state = single;
  }
}

// The memo of a state field, read again only when the field's text has
// changed since: most often it is the text written after the statement before.
const FieldMemo& readField(const Panel& panel, FieldMemo& memo, Field field) {
  std::uint64_t version = panel.Version(field);
  if (version == memo.version) return memo;
  memo = FieldMemo{};
  memo.value = NumVal(panel.Text(field));
  memo.version = version;
  narrow(memo, field);
  return memo;
}

// Whether `value` writes as the text the dispatcher last wrote into the
// field: it is the value written, or it is what that text reads as, below
// 1e5 where seven digits hold every two-decimal value, so the text comes back.
bool writesAsMemo(const FieldMemo& memo, float value) {
  if (!memo.written) return false;
  if (std::memcmp(&memo.source, &value, sizeof value) == 0) return true;
  return std::fabs(value) < 1e5f && value == float(memo.value);
}

// Writes `value` into the field with `write`, which returns what the text
// reads as, and remembers it.
template <typename Write>
void writeField(Panel& panel, FieldMemo& memo, Field field, float value, Write write) {
  memo = FieldMemo{};
  memo.value = write(panel, field, value);
  memo.source = value;
  memo.written = true;
  memo.version = panel.Version(field);
  narrow(memo, field);
}

// Whether two states hold the same bits: a value that writes as a text is
// the same value, bit for bit.
bool sameBits(const TurtleState& a, const TurtleState& b) {
  return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
         std::memcmp(&a.r, &b.r, sizeof a.r) == 0 && a.pen == b.pen;
}

// Reads the four state fields; the pen is rounded straight from its number.
// False when one holds a value beyond its type. Fields that have not changed
// since the dispatcher wrote them are not looked at.
bool readState(const Panel& panel, Machine& m, TurtleState& t) {
  std::uint64_t stateVersion = panel.StateVersion();
  if (stateVersion == m.stateVersion) {
    t = m.shown;
    return true;
  }
  const FieldMemo& x = readField(panel, m.fields[0], Field::x);
  const FieldMemo& y = readField(panel, m.fields[1], Field::y);
  const FieldMemo& r = readField(panel, m.fields[2], Field::r);
  const FieldMemo& pen = readField(panel, m.fields[3], Field::pen);
  if (!x.fits || !y.fits || !r.fits || !pen.fits) return false;
  t = {float(x.state), float(y.state), float(r.state), std::int16_t(pen.state)};
  m.shown = t;
  m.stateVersion = stateVersion;
  m.writtenKnown = false;  // the fields show what somebody else wrote
  return true;
}

// Writes x, y and r with "#0.00" and the pen with NumStr, remembering what
// each text reads as; a field that already shows its value's text is left.
void writeState(Panel& panel, Machine& m) {
  auto twoDecimals = [](Panel& p, Field f, float v) {
    p.SetTwoDecimals(f, v);
    return ReadTwoDecimals(v);
  };
  auto whole = [](Panel& p, Field f, float v) {
    p.SetText(f, NumStr(v));
    return double(v);
  };
  const TurtleState& t = m.turtle;
  // While the state version stands, every field still shows what was
  // written into it, and a field whose value writes as that text is left.
  bool same = panel.StateVersion() == m.stateVersion;
  if (same && m.writtenKnown && sameBits(t, m.written)) return;
  if (same && writesAsMemo(m.fields[0], t.x) && writesAsMemo(m.fields[1], t.y) &&
      writesAsMemo(m.fields[2], t.r) && writesAsMemo(m.fields[3], float(t.pen)))
    return;
  auto shows = [&](std::size_t i, Field field, float value) {
    return writesAsMemo(m.fields[i], value) && (same || panel.Version(field) == m.fields[i].version);
  };
  if (!shows(0, Field::x, t.x)) writeField(panel, m.fields[0], Field::x, t.x, twoDecimals);
  if (!shows(1, Field::y, t.y)) writeField(panel, m.fields[1], Field::y, t.y, twoDecimals);
  if (!shows(2, Field::r, t.r)) writeField(panel, m.fields[2], Field::r, t.r, twoDecimals);
  if (!shows(3, Field::pen, float(t.pen))) writeField(panel, m.fields[3], Field::pen, float(t.pen), whole);
  const std::array<FieldMemo, 4>& f = m.fields;
  bool fits = f[0].fits && f[1].fits && f[2].fits && f[3].fits;
  m.shown = {float(f[0].state), float(f[1].state), float(f[2].state), std::int16_t(f[3].state)};
  m.stateVersion = fits ? panel.StateVersion() : ~std::uint64_t(0);
  m.written = t;
  m.writtenKnown = fits;
}

}  // namespace

Command FindCommand(std::string_view word) { return Command{find(word)}; }

Key SelCom(Panel& panel, Machine& machine, std::string_view command, std::string_view argument) {
  return SelCom(panel, machine, FindCommand(command), argument);
}

Key SelCom(Panel& panel, Machine& machine, Command command, std::string_view argument) {
  TurtleState start;
  if (!readState(panel, machine, start)) return Key::overflow;
  Handler handler = command.handler;
  machine.turtle = start;
  Key key = handler != nullptr ? handler(machine, argument) : Key::nocom;
  if (key != Key::none && key != Key::end) machine.turtle = start;
  writeState(panel, machine);
  return key;
}

}  // namespace pz
