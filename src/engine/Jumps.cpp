#include "engine/Jumps.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "base/Divide.h"
#include "base/FastPaths.h"
#include "base/Program.h"

#include "vars/Operand.h"

namespace pz {
namespace {

Key jumpTo(Program* program, std::string_view target) {
  if (program == nullptr) return Key::none;
  JumpTarget found = program->Find(target);
  if (!found.found) return Key::nolabel;
  program->MoveTo(found.after);
  return Key::none;
}

Key operandValue(VariableStore& store, std::string_view operand, double& value) {
  if (operand.empty()) return Key::syntax;
  if (Key key = OperandNumber(store, 0, operand, value); key != Key::none) return key;
  return std::isfinite(value) ? Key::none : Key::overflow;
}

// Splits a text that Divide has already shortened (no tab, no blank at the
// start, no two blanks in a row) at its first blank: what Divide would do
// with it, without copying. The words are short, so a plain loop finds it.
void splitShortened(std::string_view text, std::string_view& head, std::string_view& rest) {
  std::size_t blank = 0;
  while (blank < text.size() && text[blank] != ' ') ++blank;
  head = text.substr(0, blank);
  rest = blank < text.size() ? text.substr(blank + 1) : std::string_view();
}

bool isShortened(std::string_view text) {
  return (text.empty() || text[0] != ' ') && text.find("  ") == std::string_view::npos;
}

// The words of «if A = B then TARGET» that matter: A, B and the target, as
// Divide makes them, word by word. The plain version is the four Divides at
// the end of splitIf, which a statement with tabs or doubled blanks takes;
// the fast path splits a statement without them in place, without copies.
struct IfWords {
  std::string_view a, b, target;
  std::optional<std::array<std::string, 8>> copies;  // made only when needed
};

void splitIf(std::string_view argument, IfWords& w) {
  std::string_view rest1, word2, rest2, rest3, word4;
  if (!IsPlain(FastPath::ifSplit) && DivideInPlace(argument, w.a, rest1)) {  // rest1 is shortened already
    splitShortened(rest1, word2, rest2);
    splitShortened(rest2, w.b, rest3);
    splitShortened(rest3, word4, w.target);
    return;
  }
  std::array<std::string, 8>& c = w.copies.emplace();
  Divide(argument, c[0], c[1]);
  w.a = c[0];
  if (!IsPlain(FastPath::ifSplit) && isShortened(c[1])) {
    splitShortened(c[1], word2, rest2);
    splitShortened(rest2, w.b, rest3);
    splitShortened(rest3, word4, w.target);
    return;
  }
  Divide(c[1], c[2], c[3]);
  Divide(c[3], c[4], c[5]);
  Divide(c[5], c[6], c[7]);
  w.b = c[4];
  w.target = c[7];
}

}  // namespace

IfParts ReadIf(std::string_view argument) {
  IfParts p;
  std::string rest1, rest2, rest3;
  Divide(argument, p.a, rest1);
  Divide(rest1, p.comparison, rest2);
  Divide(rest2, p.b, rest3);
  Divide(rest3, p.then, p.target);
  return p;
}

Key Pz_goto(Machine& m, std::string_view argument) {
  if (argument.empty()) {  // matches before any item is read
    if (m.program != nullptr) m.program->MoveTo(Cursor{});
    return Key::none;
  }
  return jumpTo(m.program, argument);
}

Key Pz_if(Machine& m, std::string_view argument) {
  IfWords w;
  splitIf(argument, w);
  double a = 0, b = 0;
  if (Key key = operandValue(m.store, w.a, a); key != Key::none) return key;
  if (Key key = operandValue(m.store, w.b, b); key != Key::none) return key;
  if (a != b) return Key::none;
  return jumpTo(m.program, w.target);
}

}  // namespace pz
