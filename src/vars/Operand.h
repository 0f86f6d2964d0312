// Operand evaluation: a number, a variable name, or a relative change.
#pragma once

#include <string>
#include <string_view>

#include "core/Key.h"
#include "vars/VariableStore.h"

namespace pz {

// Replaces `out` (the current value of whatever the operand changes, in any
// form NumVal reads) with the value of the operand `in`, as text:
//  - "++" or "--" and at least one more character: the current value plus or
//    minus the number or variable that follows, in double precision, as
//    NumStr with 15 digits;
//  - any other numeric text: `in` itself, unchanged;
//  - anything else: the variable's value as NumStr with 7 digits.
// Returns none, nodim, fumei or overflow; `out` is unchanged on failure.
Key DataToNum(VariableStore& store, std::string& out, std::string_view in);

}  // namespace pz
