// Operand evaluation: a number, a variable name, or a relative change.
#pragma once

#include <string>
#include <string_view>

#include "base/Key.h"
#include "vars/VariableStore.h"

namespace pz {

// The value of the operand `in` against `current`, the value of whatever the
// operand changes:
//  - "++" or "--" and at least one more character: the current value plus or
//    minus the number or variable that follows, in double precision, kept at
//    fifteen digits (what its NumStr with 15 digits reads as);
//  - any other numeric text: the number it reads as;
//  - anything else: the variable's value at seven digits.
// Returns none, nodim, fumei or overflow (a relative change beyond the
// double range); `value` is set only on success.
Key OperandNumber(VariableStore& store, double current, std::string_view in, double& value);

}  // namespace pz
