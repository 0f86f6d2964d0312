// The number services against printf as an independent oracle, over many
// single-precision values, so every shortcut they take is checked.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "base/NumberReading.h"
#include "base/NumberWriting.h"
#include "support/NumberOracle.h"

namespace pz {
namespace {

// "#0.00", half away from zero, on printf's decimal digits at `digits`.
std::string oracleFormatNum(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(v));
  std::string mantissa(buf, std::strchr(buf, 'e'));
  mantissa.erase(1, 1);  // the point
  int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  long double scaled = std::stold(mantissa) * std::pow(10.0L, exponent - (digits - 1) + 2);
  long double hundredths = std::floor(scaled + 0.5L);
  char out[400];
  std::snprintf(out, sizeof out, "%s%.2Lf", v < 0 && hundredths != 0 ? "-" : "", hundredths / 100);
  return out;
}

std::vector<float> sampleFloats() {
  std::vector<float> values;
  for (int i = -200000; i <= 200000; i += 7) values.push_back(float(i) / 100);  // two-decimal field values
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> exponent(-4, 8);
  for (int i = 0; i < 200000; ++i) {
    float v = float(std::pow(10.0, exponent(random)));
    values.push_back(i % 2 ? v : -v);
  }
  for (float v : {0.005f, 0.01f, 0.015f, 9.9999995f, 999999.94f, 1234567.5f, 1234568.5f, 9999999.0f, 1e7f})
    values.push_back(v);
  return values;
}

TEST(NumberOracle, SinglePrecisionTexts) {
  for (float v : sampleFloats()) {
    ASSERT_EQ(NumStr(v), test::OracleNumStr(v, 7)) << v;
    ASSERT_EQ(FormatNum(v), oracleFormatNum(v, 7)) << v;
    ASSERT_EQ(NumVal(NumStr(v)), std::stod(NumStr(v))) << v;
    ASSERT_EQ(RoundToDigits(v, 7), NumVal(NumStr(v))) << v;
  }
}

// Below 1e5 a field's two-decimal text, read as a single, writes as the same
// text again; the dispatcher relies on it to skip rewriting unchanged fields.
TEST(NumberOracle, TwoDecimalFieldsSurviveASingleRoundTrip) {
  for (long n = -9999999; n <= 9999999; n += 37) {
    double v = double(n) / 100;
    ASSERT_EQ(FormatNum(float(v)), FormatNum(v, 15)) << v;
  }
  for (double v : {99999.99, -99999.99, 65536.01, 65535.99, 0.01, -0.01, 0.0})  // the edges
    ASSERT_EQ(FormatNum(float(v)), FormatNum(v, 15)) << v;
  EXPECT_NE(FormatNum(float(123456.78)), "123456.78");  // above it, seven digits are too few
}

TEST(NumberOracle, DoublePrecisionTexts) {
  std::mt19937 random(54321);
  std::uniform_real_distribution<double> exponent(-6, 16);
  for (int i = 0; i < 100000; ++i) {
    double v = std::pow(10.0, exponent(random)) * (i % 2 ? 1 : -1);
    if (i % 3 == 0) v = std::round(v);
    ASSERT_EQ(NumStr(v, 15), test::OracleNumStr(v, 15)) << v;
    ASSERT_EQ(NumVal(NumStr(v, 15)), std::stod(NumStr(v, 15))) << v;
    if (std::fabs(v) < 1e12) {
      ASSERT_EQ(FormatNum(v, 15), oracleFormatNum(v, 15)) << v;
    }
    ASSERT_EQ(RoundToDigits(v, 15), NumVal(NumStr(v, 15))) << v;
  }
}

// Sums of two-decimal values and of singles, as relative changes make them:
// the value kept at fifteen digits is what its text reads as.
TEST(NumberOracle, FifteenDigitValuesOfSums) {
  std::mt19937 random(777);
  std::uniform_int_distribution<long> hundredths(-99999999, 99999999);
  std::uniform_real_distribution<float> single(-1000, 1000);
  for (int i = 0; i < 200000; ++i) {
    double a = double(hundredths(random)) / 100, b = double(hundredths(random)) / 100;
    double sums[] = {a + b, a - b, a + double(single(random)), a * b, 1e13 + a};
    for (double s : sums) ASSERT_EQ(RoundToDigits(s, 15), NumVal(NumStr(s, 15))) << s;
  }
}

// The fast readers and writers against their plain versions, on texts and
// values of every kind the language meets.
TEST(PlainVersions, FastPathsGiveWhatThePlainVersionsGive) {
  std::mt19937 random(4242);
  std::uniform_real_distribution<double> exponent(-30, 30);
  const char* texts[] = {"", "0", "-0", "+5", "007", ".5", "5.", "1e3", "1D-2", " 12.50 ", "\t-3", "1e400",
                         "-1e400", "1e-400", "0.000000000000000000000001", "123456789012345678", "12abc",
                         "99999.995", "1.7976931348623157e308", "4.9e-324", "--5", "e5", "1e", "1e+"};
  for (const char* t : texts) {
    EXPECT_EQ(NumVal(t), PlainNumVal(t)) << t;
    double fast = -1;
    bool numeric = ReadNumText(t, fast);
    EXPECT_EQ(numeric, IsNumText(t)) << t;
    if (numeric) {
      EXPECT_EQ(fast, PlainNumVal(t)) << t;
    }
  }
  for (int i = 0; i < 200000; ++i) {
    double v = std::pow(10.0, exponent(random)) * (i % 2 ? 1 : -1);
    if (i % 3 == 0) v = std::round(v);
    float f = float(v);
    for (int digits : {kSingleDigits, kDoubleDigits}) {
      ASSERT_EQ(NumStr(v, digits), PlainNumStr(v, digits)) << v;
      ASSERT_EQ(RoundToDigits(v, digits), NumVal(PlainNumStr(v, digits))) << v;
      ASSERT_EQ(FormatNum(v, digits), PlainFormatNum(v, digits)) << v;
      std::string text = NumStr(v, digits);
      ASSERT_EQ(NumVal(text), PlainNumVal(text)) << text;
    }
    ASSERT_EQ(NumStr(f), PlainNumStr(f, kSingleDigits)) << f;
    ASSERT_EQ(FormatNum(f), PlainFormatNum(f, kSingleDigits)) << f;
  }
}


// The reader through strtod, for libraries without floating from_chars, gives
// what from_chars gives: at the edges of the double range (subnormals,
// underflow to 0, overflow to an infinity), past 17 digits and on random texts.
TEST(PlainVersions, StrtodReaderGivesWhatFromCharsGives) {
  const char* texts[] = {"0", "-0", "1e3", "1D-2", "+.5", "1e400", "-1e400", "1e-400", "4.9e-324", "2.4e-324",
                         "2.5e-324", "2.2250738585072011e-308", "2.2250738585072014e-308", "1e-310",
                         "1.7976931348623157e308", "1.7976931348623159e308", "1.797693134862315807e308",
                         "123456789012345678901234567890", "0.1000000000000000055511151231257827",
                         "9007199254740993", "1e-99999999999", "1e99999999999", "0e99999", "12abc"};
  for (const char* t : texts) EXPECT_EQ(std::bit_cast<std::uint64_t>(StrtodNumVal(t)),
                                        std::bit_cast<std::uint64_t>(PlainNumVal(t))) << t;
  std::mt19937 random(2718);
  std::uniform_int_distribution<int> digit(0, 9), length(1, 25), exponent(-340, 340);
  for (int i = 0; i < 100000; ++i) {
    std::string t;
    for (int k = length(random); k > 0; --k) t.push_back(char('0' + digit(random)));
    t.insert(t.begin() + std::uniform_int_distribution<int>(0, int(t.size()))(random), '.');
    t += "e" + std::to_string(exponent(random));
    ASSERT_EQ(std::bit_cast<std::uint64_t>(StrtodNumVal(t)), std::bit_cast<std::uint64_t>(PlainNumVal(t))) << t;
  }
}

}  // namespace
}  // namespace pz
