#include "vars/Operand.h"

#include <cmath>

#include "core/Text.h"

namespace pz {
namespace {

// The value of a number or a variable, in double precision.
Key operandValue(VariableStore& store, std::string_view in, double& value) {
  if (IsNumText(in)) {
    value = NumVal(in);
    return std::isfinite(value) ? Key::none : Key::overflow;
  }
  float stored = 0;
  Key key = store.Hensu(in, stored);
  value = stored;
  return key;
}

bool isRelative(std::string_view in) {
  return in.size() >= 3 && (in.substr(0, 2) == "++" || in.substr(0, 2) == "--");
}

}  // namespace

Key DataToNum(VariableStore& store, std::string& out, std::string_view in) {
  if (isRelative(in)) {
    double operand = 0;
    if (Key key = operandValue(store, in.substr(2), operand); key != Key::none) return key;
    double current = NumVal(out);
    double result = in[0] == '+' ? current + operand : current - operand;
    if (!std::isfinite(result)) return Key::overflow;
    out.clear();
    AppendNumStr(out, result, kDoubleDigits);
    return Key::none;
  }
  if (IsNumText(in)) {
    out.assign(in);
    return Key::none;
  }
  float value = 0;
  if (Key key = store.Hensu(in, value); key != Key::none) return key;
  out.clear();
  AppendNumStr(out, value, kSingleDigits);
  return Key::none;
}

}  // namespace pz
