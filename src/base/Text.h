// Number and text services of the language: reading numbers out of texts,
// writing them back, and the two-decimal pattern of the state fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pz {

// Significant digits of the two numeric types when a number becomes text.
inline constexpr int kSingleDigits = 7;
inline constexpr int kDoubleDigits = 15;

// The value of the number that starts `text`: blanks and tabs skipped, an
// optional sign, digits with an optional ".", an optional exponent (E, e, D or
// d, optional sign, at least one digit). Reading stops at the first character
// that cannot continue the number; 0 when there is none. A number beyond the
// double range reads as an infinity of its sign, so callers can refuse it.
double NumVal(std::string_view text);

// True when the whole text, blanks and tabs around it allowed, is one number
// in the form NumVal reads. False for the empty text and for names.
bool IsNumText(std::string_view text);

// IsNumText and NumVal in one: true, with the value, when the whole text is
// one number.
bool ReadNumText(std::string_view text, double& value);

// The number as text: a leading blank when it is not negative, the shortest
// form with at most `digits` significant digits, no zero before the point
// (" .5", "-.25"), the exponent form ("1E+07", "1.5E-05") when the decimal
// exponent is `digits` or more or below -4.
std::string NumStr(double value, int digits);
inline std::string NumStr(float value) { return NumStr(value, kSingleDigits); }
inline std::string NumStr(std::int16_t value) { return NumStr(double(value), kSingleDigits); }

// Appending form of NumStr, for hot paths that reuse a buffer.
void AppendNumStr(std::string& out, double value, int digits);

// What NumStr's text of `value` reads back as: NumVal(NumStr(value, digits)),
// mostly without making the text.
double RoundToDigits(double value, int digits);

// The pattern "#0.00": at least one digit before the point, exactly two after,
// rounded half away from zero on the value's decimal form at `digits`
// significant digits; never "-0.00". The value must be finite.
std::string FormatNum(double value, int digits);
inline std::string FormatNum(float value) { return FormatNum(value, kSingleDigits); }
void AppendFormatNum(std::string& out, double value, int digits);
// AppendFormatNum that also returns what the appended text reads as (NumVal
// of it), mostly without reading it.
double AppendFormatNumRead(std::string& out, double value, int digits);

// A short number text made without allocating: room for "#0.00" of any
// single and for NumStr of any value.
struct NumberText {
  char chars[64];
  std::size_t begin = 0, size = 0;  // the text is chars[begin, begin + size)
  std::string_view View() const { return {chars + begin, size}; }
};

// "#0.00" of a single-precision value (FormatNum), returning what the text
// reads as (NumVal of it) without reading it again.
double FormatSingle(float value, NumberText& text);
// What FormatSingle's text of `value` reads as, without making the text.
double ReadTwoDecimals(float value);
// AppendFormatNumRead into a fixed buffer: the text is cut at the buffer's
// size, which holds "#0.00" of any value below 1e60.
double FormatNumRead(double value, int digits, NumberText& text);

// Narrows a double to single precision. False when the value is not finite or
// lies beyond the single range, which the language reports as an overflow.
inline bool ToSingle(double value, float& out) {
  constexpr double kSingleMax = 3.4028234663852886e38;  // the largest finite single
  if (!(value >= -kSingleMax && value <= kSingleMax)) return false;  // also refuses NaN
  out = float(value);
  return true;
}

// Rounds to the nearest integer, halves to the even one, into the 16-bit pen
// range. False when the value does not fit.
bool ToPen(double value, std::int16_t& out);

}  // namespace pz
