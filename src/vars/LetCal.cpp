/*
 * Puts a number, or the result of one arithmetic step, into a declared variable. ScanLetCal cuts
 * the argument into views, the store finds the target's slot, OperandNumber turns operand texts
 * into doubles, compute joins them and WriteSlot stores the result. A key other than none ends the
 * statement at once, and the write comes last, so an earlier failure changes nothing.
 */
#include "vars/LetCal.h"

#include <cmath>
#include <string>

#include "base/NumberReading.h"
#include "base/NumberWriting.h"
#include "vars/Operand.h"

namespace pz {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

std::size_t skipBlanks(std::string_view a, std::size_t i) {
  while (i < a.size() && isBlank(a[i])) ++i;
  return i;
}

// Operand 1 ends at a blank, at "*" or "/", or at a "+" or "-" that is neither
// its first character nor the repeat of the character before it.
std::size_t operand1End(std::string_view a, std::size_t begin) {
  std::size_t i = begin;
  for (; i < a.size(); ++i) {
    char c = a[i];
    if (isBlank(c) || c == '*' || c == '/') break;
    // A doubled sign at the start stays in the operand, a sign after other text ends it: "++5" is
    // taken whole, while "5--3" gives "5", then "-" as the operator and "-3" as operand 2.
    if ((c == '+' || c == '-') && i > begin && a[i - 1] != c) break;
  }
  return i;
}

// The value of «a op b» as the store receives it: a quotient of singles at
// seven digits, any other result at fifteen.
Key compute(double a, char op, double b, double& result) {
  if (!std::isfinite(a) || !std::isfinite(b)) return Key::overflow;
  if (op == '/') {
    float fa = 0, fb = 0;
    if (!ToSingle(a, fa) || !ToSingle(b, fb)) return Key::overflow;
    // Tested after narrowing and before dividing, so 0 / 0 is zerodiv, and so is a divisor that
    // narrows to 0.
    if (fb == 0) return Key::zerodiv;
    float q = fa / fb;
    if (!std::isfinite(q)) return Key::overflow;
    result = RoundToDigits(q, kSingleDigits);
    return Key::none;
  }
  double r = op == '+' ? a + b : op == '-' ? a - b : a * b;
  if (!std::isfinite(r)) return Key::overflow;
  result = RoundToDigits(r, kDoubleDigits);
  return Key::none;
}

}  // namespace

Key ScanLetCal(std::string_view a, LetCalParts& parts) {
  std::size_t i = 0;
  while (i < a.size() && a[i] != '=' && !isBlank(a[i])) ++i;
  if (i == a.size() || i == 0) return Key::syntax;
  parts.target = a.substr(0, i);
  i = skipBlanks(a, i);
  if (i == a.size() || a[i] != '=') return Key::syntax;
  i = skipBlanks(a, i + 1);
  if (i == a.size()) return Key::syntax;
  std::size_t end = operand1End(a, i);
  if (end == i) return Key::syntax;
  parts.operand1 = a.substr(i, end - i);
  i = skipBlanks(a, end);
  // op keeps the 0 it came with, which marks the assignment form, so the caller must pass fresh
  // LetCalParts.
  if (i == a.size()) return Key::none;
  if (!isOperator(a[i])) return Key::syntax;
  parts.op = a[i];
  i = skipBlanks(a, i + 1);
  if (i == a.size()) return Key::syntax;
  end = i;
  while (end < a.size() && !isBlank(a[end])) ++end;
  parts.operand2 = a.substr(i, end - i);
  return Key::none;
}

Key Pz_letcal(VariableStore& store, std::string_view argument) {
  LetCalParts parts;
  if (Key key = ScanLetCal(argument, parts); key != Key::none) return key;
  Slot slot;
  if (Key key = store.FindSlot(parts.target, slot); key != Key::none) return key;
  double value1 = 0, value2 = 0, result = 0;
  // Only the assignment form counts a relative operand from the old value: with 2 stored, "A=++1"
  // gives 3, but "A=++1*5" counts from 0 and gives 5.
  double current = parts.op == 0 ? NumVal(slot.oldText) : 0;
  if (Key key = OperandNumber(store, current, parts.operand1, value1); key != Key::none) return key;
  if (parts.op == 0) return store.WriteSlot(slot, value1);
  if (Key key = OperandNumber(store, 0, parts.operand2, value2); key != Key::none) return key;
  if (Key key = compute(value1, parts.op, value2, result); key != Key::none) return key;
  return store.WriteSlot(slot, result);
}

}  // namespace pz
