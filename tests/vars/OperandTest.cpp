// Operand evaluation: numbers, names and relative changes.
#include <gtest/gtest.h>

#include "base/NumberReading.h"
#include "vars/Dim.h"
#include "vars/LetCal.h"
#include "vars/Operand.h"
#include "support/TestSupport.h"

namespace pz {
namespace {

using test::Vars;

// Each case gives the text the operand stands for against a current value of
// ten; its value is what that text reads as.
TEST(OperandNumber, FromACurrentValueOfTen) {
  Vars v({{"x", "2.5"}, {"tenth", ".1"}, {"++", "3"}, {"--", "4"}, {"ab", "6"}, {"abc", "7"}});
  struct Case { const char* in; const char* out; } cases[] = {
      {"5", "5"},      {"+5", "+5"},    {"-5", "-5"},    {"007", "007"},   {"1e3", "1e3"},
      {"++5", " 15"},  {"--5", " 5"},   {"--15", "-5"},  {"++-5", " 5"},   {"+++5", " 15"},
      {"---5", " 15"}, {"++x", " 12.5"}, {"--x", " 7.5"}, {"x", " 2.5"},   {"++tenth", " 10.1000000014901"},
      {"++", " 3"},    {"--", " 4"},    {"ab", " 6"},    {"abc", " 7"},    {"++1e2", " 110"},
  };
  for (const Case& c : cases) {
    double value = 0;
    EXPECT_EQ(OperandNumber(v.store, 10, c.in, value), Key::none) << c.in;
    EXPECT_EQ(value, NumVal(c.out)) << c.in;
  }
}

// A relative change is made in double precision and kept at fifteen digits.
TEST(OperandNumber, RelativeChangesKeepFifteenDigits) {
  Vars v({{"tenth", ".1"}});
  struct Case { double current; const char* in; double value; } cases[] = {
      {0, "++5", 5},        {0, "--5", -5},           {0.1, "++.2", 0.3},  {1.0 / 3, "++0", 0.333333333333333},
      {1e15, "++1", 1e15},  {123456789012345, "++1", 123456789012346}, {2.5, "++tenth", 2.60000000149012},
      {-0.25, "++.25", 0},  {359.99, "++.01", 360},
  };
  for (const Case& c : cases) {
    double value = -1;
    EXPECT_EQ(OperandNumber(v.store, c.current, c.in, value), Key::none) << c.in;
    EXPECT_EQ(value, c.value) << c.current << ' ' << c.in;
  }
}

TEST(OperandNumber, FailuresLeaveTheValue) {
  Vars v({});
  struct Case { const char* in; double current; Key key; } cases[] = {
      {"++abc", 10, Key::nodim}, {"abc", 10, Key::nodim}, {"", 10, Key::nodim},
      {"1e", 10, Key::nodim},    // no number: a name
      {"++1e999", 10, Key::overflow}, {"++1e308", 1e308, Key::overflow},
  };
  for (const Case& c : cases) {
    double value = 42;
    EXPECT_EQ(OperandNumber(v.store, c.current, c.in, value), c.key) << c.in;
    EXPECT_EQ(value, 42) << c.in;
  }
}

}  // namespace
}  // namespace pz
