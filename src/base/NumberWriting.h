// Writing numbers as texts: the language's general number text (NumStr) and
// the two-decimal pattern "#0.00" of the state fields (FormatNum).
#pragma once

#include <cstdint>
#include <string>

namespace pz {

// Significant digits of the two numeric types when a number becomes text.
inline constexpr int kSingleDigits = 7;
inline constexpr int kDoubleDigits = 15;

// The number as text: a leading blank when it is not negative, the shortest
// form with at most `digits` significant digits, no zero before the point
// (" .5", "-.25"), the exponent form ("1E+07", "1.5E-05") when the decimal
// exponent is `digits` or more or below -4. Fast paths: a single's seven
// digits and whole numbers are written without the general formatter;
// PlainNumStr is the reference they are held against.
std::string NumStr(double value, int digits);
inline std::string NumStr(float value) { return NumStr(value, kSingleDigits); }
inline std::string NumStr(std::int16_t value) { return NumStr(double(value), kSingleDigits); }

// NumStr's plain version: the standard library's shortest general form,
// reshaped into the language's.
std::string PlainNumStr(double value, int digits);

// What NumStr's text of `value` reads back as, mostly without making the
// text. Its plain version is NumVal(NumStr(value, digits)).
double RoundToDigits(double value, int digits);

// The pattern "#0.00": at least one digit before the point, exactly two after,
// rounded half away from zero on the value's decimal form at `digits`
// significant digits; never "-0.00". The value must be finite. Fast paths: a
// single's seven digits, and a double that is the nearest to a whole number
// of hundredths, are written without the general formatter; PlainFormatNum
// is the reference they are held against.
std::string FormatNum(double value, int digits);
inline std::string FormatNum(float value) { return FormatNum(value, kSingleDigits); }

// FormatNum's plain version: the value's decimal digits at `digits`
// significant digits from the standard library, rounded at the hundredths.
std::string PlainFormatNum(double value, int digits);

}  // namespace pz
