#include "base/Text.h"

#include <array>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace pz {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Where a number starts and ends inside a text, as NumVal reads it.
struct NumberExtent {
  std::size_t begin = 0;     // first character of the sign or the digits
  std::size_t mantissaEnd = 0;
  std::size_t end = 0;       // one past the last character read
  bool found = false;
};

NumberExtent scanNumber(std::string_view t) {
  NumberExtent n;
  std::size_t i = 0;
  while (i < t.size() && isBlank(t[i])) ++i;
  n.begin = i;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && isDigit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && isDigit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return n;
  n.found = true;
  n.mantissaEnd = n.end = i;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    std::size_t expDigits = 0;
    while (j < t.size() && isDigit(t[j])) ++j, ++expDigits;
    if (expDigits > 0) n.end = j;
  }
  return n;
}

// Decides, for a number that from_chars found out of range, whether it is too
// large (overflow) rather than too small (it then reads as 0).
bool tooLarge(std::string_view mantissa, std::string_view exponent) {
  long long exp = 0;
  std::size_t k = 0;
  bool negative = false;
  if (k < exponent.size() && (exponent[k] == '+' || exponent[k] == '-')) negative = exponent[k++] == '-';
  for (; k < exponent.size(); ++k) exp = std::min<long long>(exp * 10 + (exponent[k] - '0'), 1'000'000'000);
  if (negative) exp = -exp;
  long long magnitude = 0;  // decimal position of the first significant digit
  bool seenPoint = false, seenSignificant = false;
  for (char c : mantissa) {
    if (c == '.') { seenPoint = true; continue; }
    if (!isDigit(c)) continue;
    if (!seenSignificant && c == '0') { if (seenPoint) --magnitude; continue; }
    seenSignificant = true;
    if (!seenPoint) ++magnitude;
  }
  return seenSignificant && magnitude + exp > 0;
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common short decimal ("100.00", "-2.5", "1e3") read exactly: a
// mantissa below 2^53 and a power of ten up to 1e22 make one correctly
// rounded multiplication or division. False when the text needs the general
// reader.
bool readShortDecimal(std::string_view mantissa, std::string_view exponent, double& value) {
  std::uint64_t m = 0;
  int digits = 0, fraction = 0;
  bool point = false;
  for (char c : mantissa) {
    if (c == '.') { point = true; continue; }
    if (m == 0 && c == '0') { fraction += point; continue; }
    if (++digits > 15) return false;
    m = m * 10 + std::uint64_t(c - '0');
    fraction += point;
  }
  int e = 0;
  std::size_t k = 0;
  bool negative = !exponent.empty() && exponent[0] == '-';
  if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) k = 1;
  for (; k < exponent.size(); ++k) {
    if (e > 1000) return false;
    e = e * 10 + (exponent[k] - '0');
  }
  int power = (negative ? -e : e) - fraction;
  if (m == 0) { value = 0; return true; }
  if (power < -22 || power > 22) return false;
  value = power < 0 ? double(m) / kPowersOfTen[-power] : double(m) * kPowersOfTen[power];
  return true;
}

constexpr std::uint64_t kWholePowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Rounds 0 <= x < 2^52 to a whole number, halves to even, as the default
// rounding mode does, without a library call.
double roundHalfEven(double x) {
  constexpr double kTwoTo52 = 4503599627370496.0;
  return (x + kTwoTo52) - kTwoTo52;
}

// The decimal exponent of the first digit of 0.01 <= a < 1e7.
int decimalExponent(double a) {
  if (a >= 1e3) return a >= 1e5 ? (a >= 1e6 ? 6 : 5) : (a >= 1e4 ? 4 : 3);
  if (a >= 1e1) return a >= 1e2 ? 2 : 1;
  return a >= 1 ? 0 : a >= 0.1 ? -1 : -2;
}

// The seven significant digits of a single-precision value 0.01 <= a < 1e7:
// `digits` (1000000 to 9999999) and the decimal exponent `k` of the first,
// rounded half to even like the general formatter. a times the scale is
// exact in double precision, so no rounding happens before the last step.
bool sevenDigits(double a, std::uint32_t& digits, int& k) {
  if (!(a >= 0.01 && a < 1e7) || double(float(a)) != a) return false;
  k = decimalExponent(a);
  double d = roundHalfEven(a * kPowersOfTen[6 - k]);
  if (d >= 1e7) {
    d = 1e6;
    if (++k > 6) return false;
  }
  digits = std::uint32_t(d);
  return true;
}

// Writes the decimal digits of n, at least `minWidth` of them, so that they
// end just before `end`; returns where they begin.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* digitsBefore(char* end, std::uint64_t n, int minWidth) {
  const char* kPairs = kDigitPairs;
  char* p = end;
  while (n >= 100) {
    std::size_t pair = std::size_t(n % 100) * 2;
    n /= 100;
    *--p = kPairs[pair + 1];
    *--p = kPairs[pair];
  }
  if (n >= 10) {
    *--p = kPairs[n * 2 + 1];
    *--p = kPairs[n * 2];
  } else {
    *--p = char('0' + n);
  }
  while (end - p < minWidth) *--p = '0';
  return p;
}

// The whole hundredths of seven digits with exponent k, half away from zero.
std::uint64_t sevenDigitHundredths(std::uint32_t digits, int k) {
  if (k >= 4) return std::uint64_t(digits) * kWholePowersOfTen[k - 4];
  std::uint32_t p = std::uint32_t(kWholePowersOfTen[4 - k]);  // 32-bit division: all of it fits
  return digits / p + (digits % p * 2 >= p ? 1 : 0);
}

// Writes "#0.00" of n hundredths so that it ends just before `end`; returns
// where it begins.
char* hundredthsBefore(char* end, bool negative, std::uint64_t n) {
  char* p = end - 3;
  std::size_t cents = std::size_t(n % 100) * 2;
  p[0] = '.';
  p[1] = kDigitPairs[cents];
  p[2] = kDigitPairs[cents + 1];
  p = digitsBefore(p, n / 100, 1);
  if (negative && n != 0) *--p = '-';
  return p;
}

// "#0.00" of seven digits with exponent k. Returns the number of hundredths
// written.
std::uint64_t appendTwoDecimals(std::string& out, bool negative, std::uint32_t digits, int k) {
  std::uint64_t n = sevenDigitHundredths(digits, k);
  char buf[32];
  char* end = buf + sizeof buf;
  char* p = hundredthsBefore(end, negative, n);
  out.append(p, std::size_t(end - p));
  return n;
}

// NumStr's text of seven digits with exponent k (-2 <= k <= 6, so never the
// exponent form): trailing zeros dropped, no zero before the point.
void appendSevenDigitNumber(std::string& out, bool negative, std::uint32_t digits, int k) {
  char d[7];
  for (int i = 6; i >= 0; --i) d[i] = char('0' + digits % 10), digits /= 10;
  int last = 6;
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

// A plain decimal ("100.00", " -2.5", "91") read in one pass: at most 15
// significant digits and no exponent.
struct QuickNumber {
  bool ok = false;         // false: the text needs the general reader
  double value = 0;
  std::size_t digits = 0;  // digits read; 0 means no number
  const char* stop = nullptr;  // where reading stopped
};

QuickNumber quickNumber(std::string_view t) {
  QuickNumber q;
  const char* p = t.data();
  const char* end = p + t.size();
  while (p < end && isBlank(*p)) ++p;
  bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  const char* integer = p;
  while (p < end && *p == '0') ++p;  // leading zeros are not significant
  const char* first = p;
  std::uint64_t m = 0;  // wraps beyond 19 digits, which are refused below
  for (; p < end && isDigit(*p); ++p) m = m * 10 + std::uint64_t(*p - '0');
  std::size_t significant = std::size_t(p - first);
  std::size_t fraction = 0;
  q.digits = std::size_t(p - integer);
  if (p < end && *p == '.') {
    const char* point = ++p;
    if (m == 0)
      while (p < end && *p == '0') ++p;
    first = p;
    for (; p < end && isDigit(*p); ++p) m = m * 10 + std::uint64_t(*p - '0');
    significant += std::size_t(p - first);
    fraction = std::size_t(p - point);
    q.digits += fraction;
  }
  q.stop = p;
  if (q.digits == 0) return q.ok = true, q;
  if (p < end && (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd')) return q;
  if (significant > 15 || fraction > 22) return q;
  double v = fraction == 0 ? double(m) : double(m) / kPowersOfTen[fraction];
  q.value = negative ? -v : v;
  q.ok = true;
  return q;
}

}  // namespace

double NumVal(std::string_view text) {
  QuickNumber quick = quickNumber(text);
  if (quick.ok) return quick.value;
  NumberExtent n = scanNumber(text);
  if (!n.found) return 0;
  bool negative = text[n.begin] == '-';
  std::size_t digitsBegin = n.begin + ((text[n.begin] == '+' || negative) ? 1 : 0);
  std::string_view mantissa = text.substr(digitsBegin, n.mantissaEnd - digitsBegin);
  std::string_view exponent = n.end > n.mantissaEnd ? text.substr(n.mantissaEnd + 1, n.end - n.mantissaEnd - 1) : "";
  double shortValue = 0;
  if (readShortDecimal(mantissa, exponent, shortValue)) return negative ? -shortValue : shortValue;
  // from_chars takes no "+" and no "D": hand it a normalised copy.
  std::string buffer;
  buffer.reserve(mantissa.size() + exponent.size() + 2);
  buffer.append(mantissa);
  if (!exponent.empty()) {
    buffer.push_back('e');
    buffer.append(exponent[0] == '+' ? exponent.substr(1) : exponent);
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (ec == std::errc::result_out_of_range) {
    value = tooLarge(mantissa, exponent) ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

bool IsNumText(std::string_view text) {
  NumberExtent n = scanNumber(text);
  if (!n.found) return false;
  std::size_t i = n.end;
  while (i < text.size() && isBlank(text[i])) ++i;
  return i == text.size();
}

bool ReadNumText(std::string_view text, double& value) {
  if (text.empty()) return false;
  char c = text[0];  // a number starts with a blank, a sign, a digit or a point; a name does not
  if (!(isDigit(c) || isBlank(c) || c == '-' || c == '+' || c == '.')) return false;
  if (text.size() <= 15) {  // the common operand: digits alone
    std::uint64_t m = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
      unsigned digit = unsigned(static_cast<unsigned char>(text[i])) - '0';
      if (digit > 9) break;
      m = m * 10 + digit;
    }
    if (i == text.size()) {
      value = double(m);
      return true;
    }
  }
  QuickNumber quick = quickNumber(text);
  if (!quick.ok) {
    if (!IsNumText(text)) return false;
    value = NumVal(text);
    return true;
  }
  const char* end = text.data() + text.size();
  const char* p = quick.stop;
  while (p < end && isBlank(*p)) ++p;
  if (quick.digits == 0 || p != end) return false;
  value = quick.value;
  return true;
}

// NumVal of the text of seven significant digits `digits` with the first at
// decimal exponent k: one correctly rounded operation on exact operands, as
// reading that text performs.
double sevenDigitValue(std::uint32_t digits, int k) {
  int power = k - 6;
  return power < 0 ? double(digits) / kPowersOfTen[-power] : double(digits) * kPowersOfTen[power];
}

// Whether |value| is the double nearest n / 100 for a whole n below 1e15.
// Its decimal form at fifteen digits is then n / 100 exactly: a double lies
// closer to that decimal than half a unit of its fifteenth digit. So NumStr
// with 15 digits gives the value back, and "#0.00" needs no rounding.
bool nearestHundredths(double value, std::uint64_t& n) {
  double scaled = std::fabs(value) * 100;
  if (!(scaled < 1e15)) return false;
  double whole = roundHalfEven(scaled);
  if (whole != scaled || whole / 100 != std::fabs(value)) return false;
  n = std::uint64_t(whole);
  return true;
}

double RoundToDigits(double value, int digits) {
  if (value == 0) return 0;
  // A whole number of at most `digits` digits is written exactly.
  if (std::fabs(value) < kPowersOfTen[digits] && value == double(std::int64_t(value))) return value;
  std::uint32_t seven = 0;
  int k = 0;
  if (digits == kSingleDigits && sevenDigits(std::fabs(value), seven, k)) {
    double read = sevenDigitValue(seven, k);
    return value < 0 ? -read : read;
  }
  std::uint64_t hundredths = 0;
  if (digits == kDoubleDigits && nearestHundredths(value, hundredths)) return value;
  std::string text;
  AppendNumStr(text, value, digits);
  return NumVal(text);
}

void AppendNumStr(std::string& out, double value, int digits) {
  if (value == 0) value = 0;  // -0 prints as 0
  std::uint32_t seven = 0;
  int k = 0;
  if (digits == kSingleDigits && sevenDigits(std::fabs(value), seven, k)) {
    appendSevenDigitNumber(out, value < 0, seven, k);
    return;
  }
  if (std::fabs(value) < kPowersOfTen[digits] && value == std::trunc(value)) {  // a whole number
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = digitsBefore(end, std::uint64_t(std::fabs(value)), 1);
    *--p = value < 0 ? '-' : ' ';
    out.append(p, std::size_t(end - p));
    return;
  }
  std::array<char, 64> buf;
  auto result = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general, digits);
  std::string_view s(buf.data(), std::size_t(result.ptr - buf.data()));
  bool negative = !s.empty() && s[0] == '-';
  out.push_back(negative ? '-' : ' ');
  if (negative) s.remove_prefix(1);
  if (s.size() > 1 && s[0] == '0' && s[1] == '.') s.remove_prefix(1);
  for (char c : s) out.push_back(c == 'e' ? 'E' : c);
}

std::string NumStr(double value, int digits) {
  std::string out;
  AppendNumStr(out, value, digits);
  return out;
}

namespace {

// "#0.00" of n hundredths into `text`, at the buffer's end.
void hundredthsInto(NumberText& text, bool negative, std::uint64_t n) {
  char* end = text.chars + sizeof text.chars;
  char* p = hundredthsBefore(end, negative, n);
  text.begin = std::size_t(p - text.chars);
  text.size = std::size_t(end - p);
}

// `out` into `text`, cut at the buffer's size.
void copyInto(NumberText& text, const std::string& out) {
  text.begin = 0;
  text.size = out.copy(text.chars, sizeof text.chars);
}

// What "#0.00" of n hundredths reads as: hundredths / 100, correctly
// rounded, the same division that reading the text performs.
double hundredthsValue(bool negative, std::uint64_t n) {
  double read = double(n) / 100;
  return negative && n != 0 ? -read : read;
}

}  // namespace

double FormatSingle(float value, NumberText& text) {
  std::uint32_t seven = 0;
  int k = 0;
  if (sevenDigits(std::fabs(double(value)), seven, k)) {
    std::uint64_t n = sevenDigitHundredths(seven, k);
    hundredthsInto(text, value < 0, n);
    return hundredthsValue(value < 0, n);
  }
  std::string out;
  AppendFormatNum(out, value, kSingleDigits);
  copyInto(text, out);
  return NumVal(out);
}

double ReadTwoDecimals(float value) {
  std::uint32_t seven = 0;
  int k = 0;
  if (!sevenDigits(std::fabs(double(value)), seven, k)) {
    NumberText text;
    return FormatSingle(value, text);
  }
  return hundredthsValue(value < 0, sevenDigitHundredths(seven, k));
}

namespace {

// "#0.00" of a value that is the double nearest a whole number of
// hundredths below 1e13, such as 5, 1234.5 or 0.1: nothing needs rounding.
// False for other values.
bool appendExactHundredths(std::string& out, double value) {
  std::uint64_t n = 0;
  if (!nearestHundredths(value, n)) return false;
  char buf[32];
  char* end = buf + sizeof buf;
  char* p = hundredthsBefore(end, value < 0, n);
  out.append(p, std::size_t(end - p));
  return true;
}

}  // namespace

double FormatNumRead(double value, int digits, NumberText& text) {
  std::uint64_t n = 0;
  if (digits == kDoubleDigits && value != 0 && nearestHundredths(value, n)) {
    hundredthsInto(text, value < 0, n);
    return value;
  }
  std::string out;
  double read = AppendFormatNumRead(out, value, digits);
  copyInto(text, out);
  return read;
}

double AppendFormatNumRead(std::string& out, double value, int digits) {
  if (digits == kDoubleDigits && value != 0 && appendExactHundredths(out, value)) return value;
  std::size_t begin = out.size();
  AppendFormatNum(out, value, digits);
  return NumVal(std::string_view(out).substr(begin));
}

void AppendFormatNum(std::string& out, double value, int digits) {
  std::uint32_t seven = 0;
  int k = 0;
  if (value == 0) {
    out.append("0.00");
    return;
  }
  if (digits == kSingleDigits && sevenDigits(std::fabs(value), seven, k)) {
    appendTwoDecimals(out, value < 0, seven, k);
    return;
  }
  if (digits == kDoubleDigits && appendExactHundredths(out, value)) return;
  // The value's decimal form at its own precision: digits d1..dn, exponent e.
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
  // Digits to keep: those before the point and two after it.
  long keep = long(exponent) + 3;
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

std::string FormatNum(double value, int digits) {
  std::string out;
  AppendFormatNum(out, value, digits);
  return out;
}

bool ToPen(double value, std::int16_t& out) {
  double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return false;
  out = std::int16_t(rounded);
  return true;
}

}  // namespace pz
