// goto and if: moving the read position of the running program.
#pragma once

#include <string>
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

// The five words of an if's argument as Pz_if reads them, by the plain split
// (four Divides in a row): the operands, the two words it passes over, and
// the target, the rest.
struct IfParts {
  std::string a, comparison, b, then, target;
};
IfParts ReadIf(std::string_view argument);

}  // namespace pz
