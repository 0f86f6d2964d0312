// The two-decimal writers against their plain version: the same text and the
// same value read back, bit for bit, at the edges of their shortcuts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "base/NumberReading.h"
#include "base/NumberWriting.h"
#include "base/TwoDecimals.h"

namespace pz {
namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// FormatSingle and ReadTwoDecimals agree with the plain writer on `v`.
void expectSingleLikePlain(float v) {
  NumberText fast, plain;
  double read = FormatSingle(v, fast);
  double plainRead = PlainFormatNumRead(v, kSingleDigits, plain);
  ASSERT_EQ(fast.View(), plain.View()) << v;
  ASSERT_EQ(fast.View(), FormatNum(v)) << v;
  ASSERT_TRUE(sameBits(read, plainRead)) << v;
  ASSERT_TRUE(sameBits(ReadTwoDecimals(v), plainRead)) << v;
}

// FormatNumRead agrees with the plain writer on `v` at both precisions.
void expectDoubleLikePlain(double v) {
  for (int digits : {kSingleDigits, kDoubleDigits}) {
    NumberText fast, plain;
    double read = FormatNumRead(v, digits, fast);
    double plainRead = PlainFormatNumRead(v, digits, plain);
    ASSERT_EQ(fast.View(), plain.View()) << v << " at " << digits;
    ASSERT_TRUE(sameBits(read, plainRead)) << v << " at " << digits;
  }
}

TEST(TwoDecimals, SinglesAtTheEdgesOfTheSevenDigitPath) {
  // The seven-digit path covers 0.01 <= |v| < 1e7; both sides of each edge.
  const float cases[] = {0.0f, -0.0f, 0.004f, 0.005f, 0.0099999f, 0.01f, -0.01f, 0.015f, 0.125f, 2.675f,
                         99999.99f, -99999.99f, 123456.78f, 999999.94f, 9999999.0f, 9999999.5f, 1e7f, -1e7f,
                         1e30f, -3.4028235e38f, std::numeric_limits<float>::denorm_min(),
                         std::nextafter(0.01f, 0.0f), std::nextafter(1e7f, 0.0f)};
  for (float v : cases) expectSingleLikePlain(v);
}

TEST(TwoDecimals, SinglesOverTheirWholeRange) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 300000; ++i) {
    std::uint32_t b = bits(random);
    float v;
    std::memcpy(&v, &b, sizeof v);
    if (std::isfinite(v)) expectSingleLikePlain(v);
  }
  for (long n = -10000000; n <= 10000000; n += 13) expectSingleLikePlain(float(double(n) / 100));
}

TEST(TwoDecimals, DoublesAtTheEdgesOfTheHundredthsPath) {
  // The hundredths path takes the double nearest n / 100 for n below 1e15:
  // 9999999999999.99 is the last such value, 1e13 the first beyond it.
  const double cases[] = {0.0, -0.0, 0.1, -0.07, 5, 1234.5, 0.1 + 0.2, 0.005, 2.675, 1.005,
                          9999999999999.99, -9999999999999.99, 1e13, 1e13 + 0.01, 123456789.125,
                          1e59, 1e60, 1e300, -1e300, std::nextafter(0.1, 1.0), std::nextafter(1234.5, 0.0)};
  for (double v : cases) expectDoubleLikePlain(v);
  NumberText text;
  EXPECT_EQ(FormatNumRead(9999999999999.99, kDoubleDigits, text), 9999999999999.99);
  EXPECT_EQ(text.View(), "9999999999999.99");
}

TEST(TwoDecimals, DoublesNearWholeHundredths) {
  std::mt19937_64 random(99);
  std::uniform_int_distribution<std::int64_t> hundredths(-999999999999999, 999999999999999);
  for (int i = 0; i < 200000; ++i) {
    std::int64_t n = hundredths(random) >> (i % 40);  // small and large counts alike
    double v = double(n) / 100;
    expectDoubleLikePlain(v);
    expectDoubleLikePlain(std::nextafter(v, 1e300));
  }
}

}  // namespace
}  // namespace pz
