#include "core/Text.h"

#include <array>
#include <charconv>
#include <cmath>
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

}  // namespace

double NumVal(std::string_view text) {
  NumberExtent n = scanNumber(text);
  if (!n.found) return 0;
  bool negative = text[n.begin] == '-';
  std::size_t digitsBegin = n.begin + ((text[n.begin] == '+' || negative) ? 1 : 0);
  std::string_view mantissa = text.substr(digitsBegin, n.mantissaEnd - digitsBegin);
  std::string_view exponent = n.end > n.mantissaEnd ? text.substr(n.mantissaEnd + 1, n.end - n.mantissaEnd - 1) : "";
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

void AppendNumStr(std::string& out, double value, int digits) {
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

std::string NumStr(double value, int digits) {
  std::string out;
  AppendNumStr(out, value, digits);
  return out;
}

void AppendFormatNum(std::string& out, double value, int digits) {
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

bool ToSingle(double value, float& out) {
  if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max())) return false;
  out = float(value);
  return true;
}

bool ToPen(float value, std::int16_t& out) {
  float rounded = std::nearbyint(value);  // the default rounding mode: halves to even
  if (!(rounded >= -32768.0f && rounded <= 32767.0f)) return false;
  out = std::int16_t(rounded);
  return true;
}

}  // namespace pz
