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
  std::string text;
  if (Key key = DataToNum(store, text, operand); key != Key::none) return key;
  value = NumVal(text);
  return std::isfinite(value) ? Key::none : Key::overflow;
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
  std::string word1, rest1, word2, rest2, word3, rest3, word4, target;
  Divide(argument, word1, rest1);
  Divide(rest1, word2, rest2);
  Divide(rest2, word3, rest3);
  Divide(rest3, word4, target);
  double a = 0, b = 0;
  if (Key key = operandValue(m.store, word1, a); key != Key::none) return key;
  if (Key key = operandValue(m.store, word3, b); key != Key::none) return key;
  if (a != b) return Key::none;
  return jumpTo(m.program, target);
}

}  // namespace pz
