#include "engine/Dispatch.h"

#include <iterator>
#include <optional>

#include "base/FastPaths.h"
#include "base/Keywords.h"
#include "base/Program.h"
#include "engine/Jumps.h"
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
// A run that succeeds notes what it drew: a line, or else the first move
// with the pen up of a run from a program.
Key run(Machine& m, std::string_view a) {
  float x = m.turtle.x, y = m.turtle.y;
  Key key = Pz_run(m.store, m.surface, m.headings, m.turtle, a);
  if (key != Key::none) return key;
  DrawingRecord& d = m.drawing;
  if (m.turtle.pen > 0) {
    d.lineRequested = true;
  } else if (d.penUpRunLine == 0 && m.line != 0 && m.program != nullptr && (x != m.turtle.x || y != m.turtle.y)) {
    std::size_t begin = std::size_t(m.statement.data() - m.program->Text().data());
    d.penUpRunLine = m.line;
    d.penUpRun = {begin, begin + m.statement.size()};
  }
  return key;
}
Key end(Machine&, std::string_view) { return Key::end; }
Key nothing(Machine&, std::string_view) { return Key::none; }

// The handler of each reserved word, from the handler column of the words'
// table, indexed by `Keyword`; null for a joining word, which starts no
// statement.
constexpr Handler kHandlers[] = {
#define PZ_KEYWORD_HANDLER(name, word, kind, handler) handler,
    PZ_RESERVED_WORDS(PZ_KEYWORD_HANDLER)
#undef PZ_KEYWORD_HANDLER
};
static_assert(std::size(kHandlers) == kKeywordCount);

// The handler of the command word; null for a word that is no command. The
// empty word is a statement that does nothing.
Handler find(std::string_view command) {
  if (command.empty()) return nothing;
  std::optional<Keyword> k = FindKeyword(command);
  return k ? kHandlers[std::size_t(*k)] : nullptr;
}

// Runs the command's handler from the state `start`; a failing statement
// leaves the machine's turtle at `start`.
Key runHandler(Machine& m, Command command, const TurtleState& start, std::string_view argument) {
  m.turtle = start;
  Key key = command.handler != nullptr ? command.handler(m, argument) : Key::nocom;
  if (key != Key::none && key != Key::end) m.turtle = start;
  return key;
}

}  // namespace

Command FindCommand(std::string_view word) { return Command{find(word)}; }

Key SelCom(Panel& panel, Machine& machine, Command command, std::string_view argument) {
  TurtleState start;
  if (!ReadFields(panel, start)) return Key::overflow;
  Key key = runHandler(machine, command, start, argument);
  WriteFields(panel, machine.turtle);
  return key;
}

Key SelCom(Panel& panel, FieldMemo& fields, Machine& machine, Command command, std::string_view argument) {
  if constexpr (IsPlain(FastPath::fieldMemo)) return SelCom(panel, machine, command, argument);
  TurtleState start;
  if (!fields.Read(panel, start)) return Key::overflow;
  Key key = runHandler(machine, command, start, argument);
  fields.Write(panel, machine.turtle);
  return key;
}

}  // namespace pz
