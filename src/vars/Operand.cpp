/*
 * Turns operand text into a double. Relative text is split off first and its remainder goes
 * through operandValue; in both branches a number is tried before a variable name, so numeric text
 * does not read the store.
 */
#include "vars/Operand.h"

#include <cmath>

#include "base/NumberReading.h"
#include "base/NumberWriting.h"

namespace pz {
namespace {

// The value of a number or a variable, in double precision.
Key operandValue(VariableStore& store, std::string_view in, double& value) {
  if (ReadNumText(in, value)) return std::isfinite(value) ? Key::none : Key::overflow;
  float stored = 0;
  Key key = store.Hensu(in, stored);
  value = stored;
  return key;
}

bool isRelative(std::string_view in) {
  return in.size() >= 3 && (in.substr(0, 2) == "++" || in.substr(0, 2) == "--");
}

}  // namespace

Key OperandNumber(VariableStore& store, double current, std::string_view in, double& value) {
  if (isRelative(in)) {
    double operand = 0;
    if (Key key = operandValue(store, in.substr(2), operand); key != Key::none) return key;
    double result = in[0] == '+' ? current + operand : current - operand;
    if (!std::isfinite(result)) return Key::overflow;
    value = RoundToDigits(result, kDoubleDigits);
    return Key::none;
  }
  // No test for infinity here: compute and WriteSlot answer it with overflow.
  if (ReadNumText(in, value)) return Key::none;
  float stored = 0;
  if (Key key = store.Hensu(in, stored); key != Key::none) return key;
  // Rounding drops the tail of the widened single: a stored 0.1 widens to 0.100000001490116 and
  // comes back as 0.1. The relative branch adds it unrounded.
  value = RoundToDigits(stored, kSingleDigits);
  return Key::none;
}

}  // namespace pz
