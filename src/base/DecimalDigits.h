// Decimal digits of numbers, shared by the writers of number texts and of
// two-decimal texts: the seven significant digits of a single, the digits of
// a whole number and of a count of hundredths, written backwards into a
// buffer without allocating. Inline: they run inside every statement's
// writes, and a call each would cost more than most of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pz {

// The powers of ten that are exact doubles (10^22 is the last).
inline constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Whole powers of ten up to those that a single's digits are scaled by.
inline constexpr std::uint64_t kWholePowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// The two digits of 00 to 99, for writing two at a time.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Rounds 0 <= x < 2^52 to a whole number, halves to even, as the default
// rounding mode does, without a library call.
inline double RoundHalfEven(double x) {
  constexpr double kTwoTo52 = 4503599627370496.0;
  return (x + kTwoTo52) - kTwoTo52;
}

// The decimal exponent of the first digit of 0.01 <= a < 1e7.
inline int DecimalExponent(double a) {
  if (a >= 1e3) return a >= 1e5 ? (a >= 1e6 ? 6 : 5) : (a >= 1e4 ? 4 : 3);
  if (a >= 1e1) return a >= 1e2 ? 2 : 1;
  return a >= 1 ? 0 : a >= 0.1 ? -1 : -2;
}

// The seven significant digits of a single-precision value: `digits`
// (1000000 to 9999999), the first of them at decimal exponent `k`.
struct SevenDigits {
  std::uint32_t digits = 0;
  int k = 0;
};

// The seven digits of a single 0.01 <= a < 1e7, rounded half to even as the
// general formatter rounds. False for other values (and for a that is not a
// single). Exact: a has 24 significant bits and the scale 10^(6-k) at most
// 10^8 < 2^27, so their product fits the 53 bits of a double unrounded, and
// the one rounding is the last step.
inline bool SevenDigitsOf(double a, SevenDigits& out) {
  if (!(a >= 0.01 && a < 1e7) || double(float(a)) != a) return false;
  int k = DecimalExponent(a);
  double d = RoundHalfEven(a * kPowersOfTen[6 - k]);
  if (d >= 1e7) {  // 9999999.5 and above round up to the next decade
    d = 1e6;
    if (++k > 6) return false;
  }
  out.digits = std::uint32_t(d);
  out.k = k;
  return true;
}

// What the text of seven digits reads as: one correctly rounded operation on
// exact operands, the same one reading the text performs.
inline double ValueOf(SevenDigits seven) {
  int power = seven.k - 6;
  return power < 0 ? double(seven.digits) / kPowersOfTen[-power] : double(seven.digits) * kPowersOfTen[power];
}

// The whole hundredths of seven digits, rounded half away from zero.
inline std::uint64_t HundredthsOf(SevenDigits seven) {
  if (seven.k >= 4) return std::uint64_t(seven.digits) * kWholePowersOfTen[seven.k - 4];
  std::uint32_t p = std::uint32_t(kWholePowersOfTen[4 - seven.k]);  // 32-bit division: all of it fits
  return seven.digits / p + (seven.digits % p * 2 >= p ? 1 : 0);
}

// Whether |value| is the double nearest n / 100 for a whole n below 1e15,
// with n. Such a decimal has at most 15 significant digits, and every decimal
// of 15 digits survives a trip through a double: the value's decimal form at
// fifteen digits is n / 100 exactly, so "#0.00" of it needs no rounding and
// reading that text gives the value back.
inline bool NearestHundredths(double value, std::uint64_t& n) {
  double scaled = (value < 0 ? -value : value) * 100;
  if (!(scaled < 1e15)) return false;
  double whole = RoundHalfEven(scaled);
  if (whole != scaled || whole / 100 != (value < 0 ? -value : value)) return false;
  n = std::uint64_t(whole);
  return true;
}

// Writes the decimal digits of n, at least `minWidth` of them, so that they
// end just before `end`; returns where they begin.
inline char* DigitsBefore(char* end, std::uint64_t n, int minWidth) {
  char* p = end;
  while (n >= 100) {
    std::size_t pair = std::size_t(n % 100) * 2;
    n /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (n >= 10) {
    *--p = kDigitPairs[n * 2 + 1];
    *--p = kDigitPairs[n * 2];
  } else {
    *--p = char('0' + n);
  }
  while (end - p < minWidth) *--p = '0';
  return p;
}

// Writes "#0.00" of n hundredths, with "-" when `negative` and n is not 0, so
// that it ends just before `end`; returns where it begins. At most 24 bytes.
inline char* HundredthsBefore(char* end, bool negative, std::uint64_t n) {
  char* p = end - 3;
  std::size_t cents = std::size_t(n % 100) * 2;
  p[0] = '.';
  p[1] = kDigitPairs[cents];
  p[2] = kDigitPairs[cents + 1];
  p = DigitsBefore(p, n / 100, 1);
  if (negative && n != 0) *--p = '-';
  return p;
}

}  // namespace pz
