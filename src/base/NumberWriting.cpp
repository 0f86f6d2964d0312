#include "base/NumberWriting.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "base/DecimalDigits.h"
#include "base/FastPaths.h"
#include "base/NumberReading.h"

namespace pz {
namespace {

// NumStr's text of seven digits (-2 <= k <= 6, so never the exponent form):
// trailing zeros dropped, no zero before the point.
void appendSevenDigitNumber(std::string& out, bool negative, SevenDigits seven) {
  char d[7];
  std::uint32_t digits = seven.digits;
  for (int i = 6; i >= 0; --i) d[i] = char('0' + digits % 10), digits /= 10;
  int k = seven.k, last = 6;
  while (last > k && d[last] == '0') --last;
  char text[16];
  char* p = text;
  *p++ = negative ? '-' : ' ';
  if (k < 0) {
    *p++ = '.';
    for (int i = -1; i > k; --i) *p++ = '0';
  }
  for (int i = 0; i <= last; ++i) {
    *p++ = d[i];
    if (i == k && i < last) *p++ = '.';
  }
  out.append(text, std::size_t(p - text));
}

// NumStr of a whole number of fewer than `digits` digits: its digits as they are.
void appendWholeNumber(std::string& out, double value) {
  char buf[24];
  char* end = buf + sizeof buf;
  char* p = DigitsBefore(end, std::uint64_t(std::fabs(value)), 1);
  *--p = value < 0 ? '-' : ' ';
  out.append(p, std::size_t(end - p));
}

// The plain NumStr appended to `out`.
void appendPlainNumStr(std::string& out, double value, int digits) {
  if (value == 0) value = 0;  // -0 prints as 0
  std::array<char, 64> buf;
  auto result = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general, digits);
  std::string_view s(buf.data(), std::size_t(result.ptr - buf.data()));
  bool negative = !s.empty() && s[0] == '-';
  out.push_back(negative ? '-' : ' ');
  if (negative) s.remove_prefix(1);
  if (s.size() > 1 && s[0] == '0' && s[1] == '.') s.remove_prefix(1);
  for (char c : s) out.push_back(c == 'e' ? 'E' : c);
}

// NumStr appended to `out`: the fast paths, else the plain version.
void appendNumStr(std::string& out, double value, int digits) {
  if constexpr (IsPlain(FastPath::numberWriting)) return appendPlainNumStr(out, value, digits);
  SevenDigits seven;
  if (digits == kSingleDigits && SevenDigitsOf(std::fabs(value), seven)) {
    appendSevenDigitNumber(out, value < 0, seven);
    return;
  }
  if (std::fabs(value) < kPowersOfTen[digits] && value == std::trunc(value)) {
    appendWholeNumber(out, value);
    return;
  }
  appendPlainNumStr(out, value, digits);
}

// "#0.00" of the double nearest a whole number of hundredths below 1e13, such
// as 5, 1234.5 or 0.1: nothing needs rounding (see NearestHundredths). False
// for other values.
bool appendExactHundredths(std::string& out, double value) {
  std::uint64_t n = 0;
  if (!NearestHundredths(value, n)) return false;
  char buf[32];
  char* end = buf + sizeof buf;
  char* p = HundredthsBefore(end, value < 0, n);
  out.append(p, std::size_t(end - p));
  return true;
}

// The plain "#0.00" appended to `out`: the value's decimal form at `digits`
// significant digits, d1..dn with exponent e, cut after the hundredths and
// rounded half away from zero there.
void appendPlainFormatNum(std::string& out, double value, int digits) {
  std::array<char, 64> buf;
  auto result = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value),
                              std::chars_format::scientific, digits - 1);
  std::string_view s(buf.data(), std::size_t(result.ptr - buf.data()));
  std::size_t ePos = s.find('e');
  std::string decimal;  // significant digits, no point
  for (std::size_t i = 0; i < ePos; ++i)
    if (s[i] != '.') decimal.push_back(s[i]);
  int exponent = 0;
  std::from_chars(s.data() + ePos + (s[ePos + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
  long keep = long(exponent) + 3;  // digits before the point and two after it
  std::string kept;
  if (keep >= long(decimal.size())) {
    kept = decimal;
    kept.append(std::size_t(keep) - decimal.size(), '0');
  } else if (keep >= 0) {
    kept = decimal.substr(0, std::size_t(keep));
    if (decimal[std::size_t(keep)] >= '5') {  // half away from zero
      std::size_t i = kept.size();
      while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
      if (i == 0) kept.insert(kept.begin(), '1');
      else ++kept[i - 1];
    }
  }
  if (kept.size() < 3) kept.insert(0, 3 - kept.size(), '0');
  std::size_t first = kept.find_first_not_of('0');
  if (value < 0 && first != std::string::npos) out.push_back('-');
  out.append(kept, 0, kept.size() - 2);
  out.push_back('.');
  out.append(kept, kept.size() - 2, 2);
}

// FormatNum appended to `out`: the fast paths, else the plain version.
void appendFormatNum(std::string& out, double value, int digits) {
  if constexpr (IsPlain(FastPath::numberWriting)) return appendPlainFormatNum(out, value, digits);
  if (value == 0) {
    out.append("0.00");
    return;
  }
  SevenDigits seven;
  if (digits == kSingleDigits && SevenDigitsOf(std::fabs(value), seven)) {
    char buf[32];
    char* end = buf + sizeof buf;
    char* p = HundredthsBefore(end, value < 0, HundredthsOf(seven));
    out.append(p, std::size_t(end - p));
    return;
  }
  if (digits == kDoubleDigits && appendExactHundredths(out, value)) return;
  appendPlainFormatNum(out, value, digits);
}

}  // namespace

std::string NumStr(double value, int digits) {
  std::string out;
  appendNumStr(out, value, digits);
  return out;
}

std::string PlainNumStr(double value, int digits) {
  std::string out;
  appendPlainNumStr(out, value, digits);
  return out;
}

double RoundToDigits(double value, int digits) {
  if constexpr (IsPlain(FastPath::numberWriting)) return NumVal(NumStr(value, digits));
  if (value == 0) return 0;
  // A whole number of at most `digits` digits is written exactly.
  if (std::fabs(value) < kPowersOfTen[digits] && value == double(std::int64_t(value))) return value;
  SevenDigits seven;
  if (digits == kSingleDigits && SevenDigitsOf(std::fabs(value), seven)) {
    double read = ValueOf(seven);
    return value < 0 ? -read : read;
  }
  std::uint64_t hundredths = 0;
  if (digits == kDoubleDigits && NearestHundredths(value, hundredths)) return value;
  return NumVal(NumStr(value, digits));
}

std::string FormatNum(double value, int digits) {
  std::string out;
  appendFormatNum(out, value, digits);
  return out;
}

std::string PlainFormatNum(double value, int digits) {
  std::string out;
  appendPlainFormatNum(out, value, digits);
  return out;
}

}  // namespace pz
