// let and cal: the scan of the argument and what each form stores.
#include <gtest/gtest.h>

#include "vars/Dim.h"
#include "vars/LetCal.h"
#include "support/TestSupport.h"

namespace pz {
namespace {

// x holds 10, y 4, z 0, plus the variable "+" only where a case needs it.
struct Vars : test::Vars {
  Vars() : test::Vars({{"x", "10"}, {"y", "4"}, {"z", nullptr}}) {}
  // Gives the slot's text, not a number, so the expected values below carry the padding to nine
  // characters.
  std::string X() { return Slot("x"); }
};

// A lone ++ or -- operand counts from the target's current value: with x at 10, ++1 gives 11 and
// --y gives 10 - 4 = 6. Beside an operator it counts from zero, so ++1 + 0 gives 1 and --5 * ++2
// gives -5 * 2 = -10. Text after a blank behind the second operand is ignored, as in 1 + 2 3.
TEST(LetCal, StoresWhatEachFormComputes) {
  struct Case { const char* argument; const char* x; } cases[] = {
      {"x=5", "     5.00"},        {"x = 5", "     5.00"},      {"x =5", "     5.00"},
      {"x  =  5", "     5.00"},    {"x\t=\t5", "     5.00"},    {"x = 2 * 3", "     6.00"},
      {"x = ++1", "    11.00"},    {"x = --y", "     6.00"},    {"x = ++1 + 0", "     1.00"},
      {"x = -5", "    -5.00"},     {"x = +5", "     5.00"},     {"x = 5-3", "     2.00"},
      {"x = 5--3", "     8.00"},   {"x = 5 - -3", "     8.00"},  {"x = 5++3", "     8.00"},
      {"x = -5*3", "   -15.00"},   {"x = 5*-3", "   -15.00"},    {"x = y + 1", "     5.00"},
      {"x = x + 1", "    11.00"},  {"x = 1 + 2 3", "     3.00"},  {"x = 1 + 2 ' note", "     3.00"},
      {"x = 1 / 3", "     0.33"},  {"x = 10 / 4", "     2.50"},  {"x = 999999.99", "999999.99"},
      {"x = y", "     4.00"},      {"x = 2.675", "     2.68"},   {"x = --5 * ++2", "   -10.00"},
      {"x = 0.1 + 0.2", "     0.30"}, {"x = 1e2", "   100.00"}, {"x = -0.001", "     0.00"},
  };
  for (const Case& c : cases) {
    // Each case needs fresh variables, because the one before has changed x, which ++1 and x + 1
    // start from.
    Vars v;
    EXPECT_EQ(Pz_letcal(v.store, c.argument), Key::none) << c.argument;
    EXPECT_EQ(v.X(), c.x) << c.argument;
  }
}

// A note after a single operand is a syntax error, since an operator must follow there. 1 / 1e39
// overflows although its quotient is almost zero: the operand itself is out of range.
TEST(LetCal, FailuresLeaveEveryVariableAsItWas) {
  struct Case { const char* argument; Key key; } cases[] = {
      {"x = - 5", Key::syntax},   {"x = 5 6", Key::syntax},     {"x = 5 +", Key::syntax},
      {"x = 5*", Key::syntax},    {"x = *5", Key::syntax},      {"x = /5", Key::syntax},
      {"x 5", Key::syntax},       {"x", Key::syntax},           {"x =", Key::syntax},
      {"=5", Key::syntax},        {"", Key::syntax},            {"x = 5 ' note", Key::syntax},
      {"x = y + z*2", Key::nodim}, {"x = +-5", Key::nodim},     {"q = 5", Key::nodim},
      {"x = q", Key::nodim},      {"x = ++q", Key::nodim},      {"x = 1 + q", Key::nodim},
      {"x = 1 / 0", Key::zerodiv}, {"x = 0 / 0", Key::zerodiv}, {"x = 1 / z", Key::zerodiv},
      {"x = 1000000", Key::overflow}, {"x = -100000", Key::overflow},
      {"x = 1e308 * 10", Key::overflow}, {"x = 1e39 / 1", Key::overflow}, {"x = 1 / 1e39", Key::overflow},
      {"x = 1e30 / 1e-30", Key::overflow}, {"x = 1e999", Key::overflow}, {"x = 99999 * 99999", Key::overflow},
  };
  for (const Case& c : cases) {
    Vars v;
    // The whole store is compared, so a change to y or z would show as well.
    std::string before = v.store.Contents();
    EXPECT_EQ(Pz_letcal(v.store, c.argument), c.key) << c.argument;
    EXPECT_EQ(v.store.Contents(), before) << c.argument;
  }
}

// The scan only cuts text and looks up no name: +-5 passes here as "+", '-' and "5", and fails
// with nodim only when "+" is evaluated. With no operator, op is 0 and the second operand empty.
TEST(LetCal, TheScanCutsTheParts) {
  struct Case { const char* argument; const char* target; const char* op1; char op; const char* op2; } cases[] = {
      {"x = ++1 + 0", "x", "++1", '+', "0"}, {"x = +-5", "x", "+", '-', "5"},
      {"x = 5--3", "x", "5", '-', "-3"},     {"x = y + z*2", "x", "y", '+', "z*2"},
      {"n=n+1", "n", "n", '+', "1"},         {"x = --y", "x", "--y", 0, ""},
  };
  for (const Case& c : cases) {
    LetCalParts p;
    ASSERT_EQ(ScanLetCal(c.argument, p), Key::none) << c.argument;
    EXPECT_EQ(p.target, c.target);
    EXPECT_EQ(p.operand1, c.op1);
    EXPECT_EQ(p.op, c.op);
    EXPECT_EQ(p.operand2, c.op2);
  }
}

}  // namespace
}  // namespace pz
