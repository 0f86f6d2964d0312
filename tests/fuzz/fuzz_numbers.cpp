// The number services: reading any text, and writing any value so that it
// reads back the same at its precision, against printf as an oracle.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "base/NumberReading.h"
#include "base/NumberWriting.h"
#include "base/TwoDecimals.h"
#include "support/NumberOracle.h"

namespace {

bool isTwoDecimalPattern(const std::string& s) {
  std::size_t i = s[0] == '-' ? 1 : 0;
  std::size_t point = s.find('.');
  if (point == std::string::npos || point == i || point + 3 != s.size()) return false;
  for (std::size_t k = i; k < s.size(); ++k)
    if (k != point && (s[k] < '0' || s[k] > '9')) return false;
  return s != "-0.00";
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The two-decimal writers give the plain version's text and value.
void checkTwoDecimals(double v, float f) {
  for (int digits : {pz::kSingleDigits, pz::kDoubleDigits}) {
    pz::NumberText fast, plain;
    double read = pz::FormatNumRead(v, digits, fast);
    FUZZ_CHECK(sameBits(read, pz::PlainFormatNumRead(v, digits, plain)) && fast.View() == plain.View());
  }
  pz::NumberText fast, plain;
  double read = pz::FormatSingle(f, fast);
  FUZZ_CHECK(sameBits(read, pz::PlainFormatNumRead(f, pz::kSingleDigits, plain)) && fast.View() == plain.View());
  FUZZ_CHECK(sameBits(pz::ReadTwoDecimals(f), read));
}

void checkValue(double v) {
  if (!std::isfinite(v)) return;
  std::string d = pz::NumStr(v, pz::kDoubleDigits);
  FUZZ_CHECK(d == pz::PlainNumStr(v, pz::kDoubleDigits));
  FUZZ_CHECK(pz::NumVal(d) == pz::PlainNumVal(d));
  FUZZ_CHECK(d == pz::test::OracleNumStr(v, pz::kDoubleDigits));
  FUZZ_CHECK(pz::IsNumText(d));
  // Fifteen digits of the largest doubles round beyond the range: they read
  // back as an overflow, which is what the language then reports.
  if (std::fabs(v) < 1.7976931348623e308) FUZZ_CHECK(pz::NumStr(pz::NumVal(d), pz::kDoubleDigits) == d);
  float f = 0;
  if (!pz::ToSingle(v, f)) return;
  std::string s = pz::NumStr(f);
  FUZZ_CHECK(s == pz::test::OracleNumStr(f, pz::kSingleDigits) && s == pz::PlainNumStr(f, pz::kSingleDigits));
  // Seven digits give the value back at their precision; the text itself may
  // differ in its last digit at the top of a decade (1E+28 reads as the
  // single 9.99999944E+27, which writes as 9.999999E+27).
  float back = float(pz::NumVal(s));
  FUZZ_CHECK(std::fabs(double(back) - f) <= 1e-6 * std::fabs(double(f)));
  FUZZ_CHECK(isTwoDecimalPattern(pz::FormatNum(f)) && pz::FormatNum(f) == pz::PlainFormatNum(f, pz::kSingleDigits));
  if (std::fabs(v) < 1e300) {
    FUZZ_CHECK(isTwoDecimalPattern(pz::FormatNum(v, pz::kDoubleDigits)));
    FUZZ_CHECK(pz::FormatNum(v, pz::kDoubleDigits) == pz::PlainFormatNum(v, pz::kDoubleDigits));
  }
  checkTwoDecimals(v, f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  double read = pz::NumVal(text);
  FUZZ_CHECK(!std::isnan(read) && sameBits(read, pz::PlainNumVal(text)));
  if (pz::IsNumText(text)) checkValue(read);
  double whole = -1;  // the one-pass reading agrees with its two parts
  bool numeric = pz::ReadNumText(text, whole);
  FUZZ_CHECK(numeric == pz::IsNumText(text));
  if (numeric) FUZZ_CHECK(std::memcmp(&whole, &read, sizeof whole) == 0);
  if (size >= sizeof(double)) {
    double v;
    std::memcpy(&v, data, sizeof v);
    checkValue(v);
    if (std::isfinite(v)) {  // the digits kept, worked out as NumStr's text reads back
      for (int digits : {pz::kSingleDigits, pz::kDoubleDigits}) {
        double kept = pz::RoundToDigits(v, digits), text = pz::NumVal(pz::NumStr(v, digits));
        FUZZ_CHECK(std::memcmp(&kept, &text, sizeof kept) == 0 || (kept == 0 && text == 0));
      }
    }
    float f;
    std::memcpy(&f, data, sizeof f);
    checkValue(f);
  }
  return 0;
}
