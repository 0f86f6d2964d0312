/*
 * Turns a value into its "#0.00" text at the end of a fixed buffer and returns the number that
 * text reads as. The fast paths reduce the value to a whole count of hundredths, with the sign
 * held apart, and take the text from that count. PlainFormatNumRead does the same work through a
 * std::string, and serves whenever the count cannot be had or the fast path is switched off at
 * compile time.
 */
#include "base/TwoDecimals.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "base/DecimalDigits.h"
#include "base/FastPaths.h"
#include "base/NumberReading.h"
#include "base/NumberWriting.h"

namespace pz {
namespace {

// "#0.00" of n hundredths into `text`, at the buffer's end.
void hundredthsInto(NumberText& text, bool negative, std::uint64_t n) {
  // The text is set against the buffer's end: "12.34" takes 5 characters, so begin becomes 64 - 5
  // = 59.
  char* end = text.chars + sizeof text.chars;
  char* p = HundredthsBefore(end, negative, n);
  text.begin = std::size_t(p - text.chars);
  text.size = std::size_t(end - p);
}

// What "#0.00" of n hundredths reads as: hundredths / 100, correctly
// rounded, the same division that reading the text performs.
double hundredthsValue(bool negative, std::uint64_t n) {
  double read = double(n) / 100;
  // Zero hundredths drop the sign, which keeps the result from being -0.
  return negative && n != 0 ? -read : read;
}

}  // namespace

double PlainFormatNumRead(double value, int digits, NumberText& text) {
  std::string out = FormatNum(value, digits);
  text.begin = 0;
  text.size = out.copy(text.chars, sizeof text.chars);
  // Reads the whole string, not the buffer, so a text cut at 64 characters still gives its full
  // value.
  return NumVal(out);
}

double FormatSingle(float value, NumberText& text) {
  if constexpr (IsPlain(FastPath::twoDecimals)) return PlainFormatNumRead(value, kSingleDigits, text);
  SevenDigits seven;
  if (!SevenDigitsOf(std::fabs(double(value)), seven)) return PlainFormatNumRead(value, kSingleDigits, text);
  std::uint64_t n = HundredthsOf(seven);
  hundredthsInto(text, value < 0, n);
  return hundredthsValue(value < 0, n);
}

double ReadTwoDecimals(float value) {
  if constexpr (IsPlain(FastPath::twoDecimals)) {
    // Only scratch space: the text is dropped.
    NumberText text;
    return PlainFormatNumRead(value, kSingleDigits, text);
  }
  SevenDigits seven;
  if (!SevenDigitsOf(std::fabs(double(value)), seven)) {
    NumberText text;
    return PlainFormatNumRead(value, kSingleDigits, text);
  }
  return hundredthsValue(value < 0, HundredthsOf(seven));
}

double FormatNumRead(double value, int digits, NumberText& text) {
  if constexpr (IsPlain(FastPath::twoDecimals)) return PlainFormatNumRead(value, digits, text);
  std::uint64_t n = 0;
  if (digits != kDoubleDigits || value == 0 || !NearestHundredths(value, n))
    return PlainFormatNumRead(value, digits, text);
  hundredthsInto(text, value < 0, n);
  return value;
}

}  // namespace pz
