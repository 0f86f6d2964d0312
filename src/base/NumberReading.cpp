#include "base/NumberReading.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "base/DecimalDigits.h"
#include "base/FastPaths.h"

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

// The extent of the number that starts `t`, after its blanks and tabs.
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

// The parts of a number found by scanNumber: its sign, the digits with their
// point, and the exponent's sign and digits (empty when there is none).
struct NumberParts {
  bool negative = false;
  std::string_view mantissa, exponent;
};

NumberParts partsOf(std::string_view text, const NumberExtent& n) {
  NumberParts parts;
  parts.negative = text[n.begin] == '-';
  std::size_t digitsBegin = n.begin + ((text[n.begin] == '+' || parts.negative) ? 1 : 0);
  parts.mantissa = text.substr(digitsBegin, n.mantissaEnd - digitsBegin);
  if (n.end > n.mantissaEnd) parts.exponent = text.substr(n.mantissaEnd + 1, n.end - n.mantissaEnd - 1);
  return parts;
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

// A normalised decimal ("123.45e-6": digits, at most one point, an exponent
// with no "+") read by the standard library, which rounds correctly; false
// when it lies beyond the double range either way. from_chars where the
// library has it for doubles; strtod, the C library's reader, where it does
// not (it reads a subnormal as from_chars does, and reports ERANGE for it
// too, which does not count here).
bool readByStrtod(const std::string& text, double& value);

bool readByFromChars(const std::string& text, double& value) {
#if defined(__cpp_lib_to_chars)
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec != std::errc::result_out_of_range;
#else
  return readByStrtod(text, value);
#endif
}

bool readByStrtod(const std::string& text, double& value) {
  errno = 0;
  value = std::strtod(text.c_str(), nullptr);
  return !(errno == ERANGE && (value == 0 || std::isinf(value)));
}

using DecimalReader = bool (*)(const std::string&, double&);

// The magnitude of a number's parts, read by `reader`; beyond the double
// range an infinity, below it 0.
double readGeneral(const NumberParts& parts, DecimalReader reader = readByFromChars) {
  // Neither reader is handed a "+" or a "D": they get a normalised copy.
  std::string buffer;
  buffer.reserve(parts.mantissa.size() + parts.exponent.size() + 2);
  buffer.append(parts.mantissa);
  if (!parts.exponent.empty()) {
    buffer.push_back('e');
    buffer.append(parts.exponent[0] == '+' ? parts.exponent.substr(1) : parts.exponent);
  }
  double value = 0;
  if (!reader(buffer, value))
    value = tooLarge(parts.mantissa, parts.exponent) ? std::numeric_limits<double>::infinity() : 0.0;
  return value;
}

// The common short decimal ("100.00", "-2.5", "1e3") read exactly: a
// mantissa below 2^53 and a power of ten up to 1e22 are both exact doubles,
// so one multiplication or division rounds once, correctly. False when the
// text needs the general reader.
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
  if constexpr (IsPlain(FastPath::numberReading)) return PlainNumVal(text);
  QuickNumber quick = quickNumber(text);
  if (quick.ok) return quick.value;
  NumberExtent n = scanNumber(text);
  if (!n.found) return 0;
  NumberParts parts = partsOf(text, n);
  double value = 0;
  if (!readShortDecimal(parts.mantissa, parts.exponent, value)) value = readGeneral(parts);
  return parts.negative ? -value : value;
}

double PlainNumVal(std::string_view text) {
  NumberExtent n = scanNumber(text);
  if (!n.found) return 0;
  NumberParts parts = partsOf(text, n);
  double value = readGeneral(parts);
  return parts.negative ? -value : value;
}

double StrtodNumVal(std::string_view text) {
  NumberExtent n = scanNumber(text);
  if (!n.found) return 0;
  NumberParts parts = partsOf(text, n);
  double value = readGeneral(parts, readByStrtod);
  return parts.negative ? -value : value;
}

bool IsNumText(std::string_view text) {
  NumberExtent n = scanNumber(text);
  if (!n.found) return false;
  std::size_t i = n.end;
  while (i < text.size() && isBlank(text[i])) ++i;
  return i == text.size();
}

bool ReadNumText(std::string_view text, double& value) {
  if constexpr (IsPlain(FastPath::numberReading)) {
    if (!IsNumText(text)) return false;
    value = NumVal(text);
    return true;
  }
  if (text.empty()) return false;
  char c = text[0];  // a number starts with a blank, a sign, a digit or a point; a name does not
  if (!(isDigit(c) || isBlank(c) || c == '-' || c == '+' || c == '.')) return false;
  if (text.size() <= 15) {  // the common operand: digits alone, read at once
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

bool ToPen(double value, std::int16_t& out) {
  double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return false;
  out = std::int16_t(rounded);
  return true;
}

}  // namespace pz
