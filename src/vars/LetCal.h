// The let and cal statement: assignment and arithmetic into a variable.
#pragma once

#include <string_view>

#include "base/Key.h"
#include "vars/VariableStore.h"

namespace pz {

// The parts of a let/cal argument, as its scan cuts them out.
struct LetCalParts {
  std::string_view target;
  std::string_view operand1;
  char op = 0;  // '+', '-', '*', '/', or 0 for the assignment form
  std::string_view operand2;
};

// Scans the argument «target = operand [op operand]». Blanks are spaces and
// tabs. Returns none or syntax; the store is not touched.
Key ScanLetCal(std::string_view argument, LetCalParts& parts);

// Carries out a let/cal statement with the given argument: the target is
// looked up first, then the operands in order, then the value is written.
// Returns none, syntax, nodim, zerodiv, overflow or fumei; a failing
// statement leaves every variable as it was.
Key Pz_letcal(VariableStore& store, std::string_view argument);

}  // namespace pz
