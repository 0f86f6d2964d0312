#include "core/Jumps.h"

#include <cmath>
#include <string>

#include "core/Divide.h"
#include "core/Program.h"
#include "core/Text.h"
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
// with it, without copying.
void splitShortened(std::string_view text, std::string_view& head, std::string_view& rest) {
  std::size_t blank = text.find(' ');
  head = text.substr(0, blank);
  rest = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
}

bool isShortened(std::string_view text) {
  return (text.empty() || text[0] != ' ') && text.find("  ") == std::string_view::npos;
}

}  // namespace

Key Pz_goto(Machine& m, std::string_view argument) {
  if (argument.empty()) {  // matches before any item is read
    if (m.program != nullptr) m.program->MoveTo(Cursor{});
    return Key::none;
  }
  return jumpTo(m.program, argument);
}

Key Pz_if(Machine& m, std::string_view argument) {
  std::string_view word1, rest1;
  std::string copies[2];
  if (!DivideInPlace(argument, word1, rest1)) {
    Divide(argument, copies[0], copies[1]);
    word1 = copies[0];
    rest1 = copies[1];
  }
  std::string_view word2, rest2, word3, rest3, word4, target;
  std::string split[6];  // only where tabs left a rest that Divide shortens again
  if (isShortened(rest1)) {
    splitShortened(rest1, word2, rest2);
    splitShortened(rest2, word3, rest3);
    splitShortened(rest3, word4, target);
  } else {
    Divide(rest1, split[0], split[1]);
    Divide(split[1], split[2], split[3]);
    Divide(split[3], split[4], split[5]);
    word3 = split[2];
    target = split[5];
  }
  double a = 0, b = 0;
  if (Key key = operandValue(m.store, word1, a); key != Key::none) return key;
  if (Key key = operandValue(m.store, word3, b); key != Key::none) return key;
  if (a != b) return Key::none;
  return jumpTo(m.program, target);
}

}  // namespace pz
