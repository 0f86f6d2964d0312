// Reading numbers out of texts, and narrowing what was read into the
// language's single-precision and 16-bit pen types.
#pragma once

#include <cstdint>
#include <string_view>

namespace pz {

// The value of the number that starts `text`: blanks and tabs skipped, an
// optional sign, digits with an optional ".", an optional exponent (E, e, D or
// d, optional sign, at least one digit). Reading stops at the first character
// that cannot continue the number; 0 when there is none. A number beyond the
// double range reads as an infinity of its sign, so callers can refuse it.
// Fast path: a plain decimal of at most 15 significant digits, and a short
// mantissa with a small exponent, are read in one correctly rounded
// operation; PlainNumVal is the reference it is held against.
double NumVal(std::string_view text);

// NumVal's plain version: finds the number's extent and hands it to the
// standard library's correctly rounding reader.
double PlainNumVal(std::string_view text);

// PlainNumVal through the C library's strtod: the reader of libraries that
// have no floating from_chars (NumVal and PlainNumVal use it there). It
// gives the same value as PlainNumVal for every text.
double StrtodNumVal(std::string_view text);

// True when the whole text, blanks and tabs around it allowed, is one number
// in the form NumVal reads. False for the empty text and for names.
bool IsNumText(std::string_view text);

// IsNumText and NumVal in one: true, with the value, when the whole text is
// one number. Fast path of `IsNumText(text) && (value = NumVal(text), true)`,
// which is its plain version: digits alone and plain decimals are read in one
// pass.
bool ReadNumText(std::string_view text, double& value);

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
