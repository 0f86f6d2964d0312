// goto and if: moving the read position of the running program.
#pragma once

#include <string_view>

#include "engine/Dispatch.h"

namespace pz {

// «goto TARGET»: goes on after the first item equal to TARGET; an empty target
// starts the program again. nolabel when no item matches.
Key Pz_goto(Machine& m, std::string_view argument);

// «if A = B then TARGET»: jumps like goto when A and B (numbers or variables;
// a relative operand counts from 0) are equal. Words 2 and 4 are not looked
// at. syntax without a word 3; nodim, overflow or nolabel as they arise.
Key Pz_if(Machine& m, std::string_view argument);

}  // namespace pz
