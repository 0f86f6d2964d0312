// Number services: reading, writing and the two-decimal pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/NumberReading.h"
#include "base/NumberWriting.h"

namespace pz {
namespace {

// Blanks and tabs before the number are skipped, the longest start that forms a number counts, and
// the rest is ignored: "7 8" gives 7, and "1e+" gives 1 because its exponent has no digits. D is
// an exponent letter like E, so "2D3" is 2000. Text that starts no number, such as "+-5", gives 0.
TEST(NumVal, ReadsTheNumberThatStartsTheText) {
  struct Case { const char* text; double value; } cases[] = {
      {"", 0},          {"abc", 0},        {"  42", 42},       {"\t-2.5x", -2.5}, {"+5", 5},
      {".5", 0.5},      {"-.5", -0.5},     {"5.", 5},          {"1E+07", 1e7},    {"1.5e-05", 1.5e-5},
      {"2D3", 2000},    {"2d-1", 0.2},     {"1e", 1},          {"1e+", 1},        {"7 8", 7},
      {"0.00", 0},      {"  -3.00", -3},   {"+-5", 0},         {".", 0},          {"-", 0},
      {"1e-400", 0},    {"123456.78", 123456.78}, {"-0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(NumVal(c.text), c.value) << c.text;
}

TEST(NumVal, NumbersBeyondTheDoubleRangeReadAsInfinity) {
  EXPECT_EQ(NumVal("1e309"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(NumVal("-1e309"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(NumVal("1e308"), 1e308);
  EXPECT_GT(NumVal("1e-320"), 0);  // subnormal, still a number
  // A zero mantissa stays 0 whatever its exponent, so a huge exponent alone must not give
  // infinity.
  EXPECT_EQ(NumVal("0e99999999999"), 0);
}

// Unlike NumVal, a good start is not enough: "5x" and "1e" fail, while blanks and tabs on either
// side are allowed. "1e400" is still a number here, although its value overflows.
TEST(IsNumText, NeedsTheWholeTextToBeOneNumber) {
  struct Case { const char* text; bool numeric; } cases[] = {
      {"5", true},     {" 5 ", true},   {"\t5\t", true}, {"+5", true},   {"-5", true},  {"007", true},
      {"1e3", true},   {".5", true},    {"5.", true},    {"1D-2", true}, {"", false},   {" ", false},
      {"1e", false},   {"+-5", false},  {"x", false},    {"5x", false},  {"5 6", false}, {"++5", false},
      {".", false},    {"1e+", false},  {"１", false},   {"1.2.3", false}, {"-.5 ", true}, {"5-", false},
      {"12345678901234567890", true},  {"1e400", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNumText(c.text), c.numeric) << c.text;
    // No case has the value -42, so finding it afterwards proves that ReadNumText leaves its
    // output alone when it refuses a text.
    double value = -42;
    EXPECT_EQ(ReadNumText(c.text, value), c.numeric) << c.text;
    EXPECT_EQ(value, c.numeric ? NumVal(c.text) : -42) << c.text;
  }
}

// A blank stands where the minus would be, and the zero before the point is dropped. With seven
// digits 1234567 is written plainly, while 1e7 needs an eighth and turns to " 1E+07".
TEST(NumStr, WritesTheShortestFormWithALeadingBlank) {
  struct Case { double value; int digits; const char* text; } cases[] = {
      {5, 7, " 5"},           {-5, 7, "-5"},          {0.5, 7, " .5"},       {-0.5, 7, "-.5"},
      {-0.25, 7, "-.25"},     {0, 7, " 0"},           {-0.0, 7, " 0"},       {1e7, 7, " 1E+07"},
      {1234567, 7, " 1234567"}, {1.5e-5, 7, " 1.5E-05"}, {0.0001, 7, " .0001"}, {12.5, 7, " 12.5"},
      {double(0.1f), 7, " .1"}, {10 + double(0.1f), 15, " 10.1000000014901"},
      {1e15, 15, " 1E+15"},   {123456789012345, 15, " 123456789012345"},     {1.0 / 3, 15, " .333333333333333"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumStr(c.value, c.digits), c.text) << c.value;
}

TEST(NumStr, ReadsBackAsTheSameValueAtItsPrecision) {
  // Seven digits do not hold every single value: the value comes back at
  // that precision, and at the top of a decade the text may come back one
  // unit lower (1E+28 reads as the single 9.99999944E+27).
  for (float v : {0.1f, 1.0f / 3, 123.456f, -9876.5f, 1e-3f, 7e10f, 0.5f, 100.0f, 1.00000018e28f}) {
    float back = float(NumVal(NumStr(v)));
    // Rounding to seven digits moves a value by at most 5e-7 of its size, so 1e-6 leaves room for
    // the narrowing to single.
    EXPECT_LE(std::fabs(double(back) - v), 1e-6 * std::fabs(double(v))) << NumStr(v);
  }
  EXPECT_EQ(NumStr(1.00000018e28f), " 1E+28");
  EXPECT_EQ(NumStr(float(NumVal(" 1E+28"))), " 9.999999E+27");
  for (float v : {0.1f, 0.5f, 100.0f, -2.25f}) EXPECT_EQ(float(NumVal(NumStr(v))), v);
  // Texts are compared, not doubles: 1.0 / 3 reads back from fifteen digits as a slightly
  // different double that writes the same text.
  for (double v : {0.1, 1.0 / 3, 2.675, -1e-7}) EXPECT_EQ(NumStr(NumVal(NumStr(v, 15)), 15), NumStr(v, 15));
}

// Rounding looks at the decimal digits, not the binary value: the double 2.675 lies just below
// 2.675, yet gives "2.68". A result of zero loses its minus, so -0.004 gives "0.00".
TEST(FormatNum, RoundsHalfAwayFromZeroOnTheDecimalForm) {
  struct Case { double value; int digits; const char* text; } cases[] = {
      {2.675f, 7, "2.68"},    {2.675, 15, "2.68"},   {-2.675, 15, "-2.68"},  {-3, 7, "-3.00"},
      {1234.5, 7, "1234.50"}, {0, 7, "0.00"},        {-0.001, 7, "0.00"},    {-0.004, 15, "0.00"},
      {0.005f, 7, "0.01"},    {-0.005, 15, "-0.01"}, {0.7071068f, 7, "0.71"}, {99.995, 15, "100.00"},
      {0.999, 7, "1.00"},     {1e7, 7, "10000000.00"}, {1.0 / 3, 7, "0.33"},  {0.0000027f, 7, "0.00"},
      {999999.99, 15, "999999.99"}, {-99999.99, 15, "-99999.99"},            {1e-30, 7, "0.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatNum(c.value, c.digits), c.text) << c.value;
}

TEST(Conversions, SingleAndPenRanges) {
  float f = 0;
  EXPECT_TRUE(ToSingle(3.4e38, f));
  EXPECT_FALSE(ToSingle(3.5e38, f));
  EXPECT_FALSE(ToSingle(std::nan(""), f));
  std::int16_t pen = 0;
  // Halves go to the even neighbour, so 1.5 and 2.5 both give 2. This differs from FormatNum,
  // which rounds them away from zero.
  struct Case { float value; std::int16_t pen; } cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1, -1},
                                                            {32767, 32767}, {-32768, -32768}};
  for (const Case& c : cases) {
    EXPECT_TRUE(ToPen(c.value, pen)) << c.value;
    EXPECT_EQ(pen, c.pen) << c.value;
  }
  EXPECT_FALSE(ToPen(32768, pen));
  EXPECT_FALSE(ToPen(-32769, pen));
}

}  // namespace
}  // namespace pz
