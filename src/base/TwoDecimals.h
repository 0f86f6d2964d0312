// Two-decimal texts ("#0.00", as FormatNum writes them) made into a fixed
// buffer without allocating, together with what each text reads as, so that
// the state fields and the store's value slots need not read back what they
// have just written.
#pragma once

#include <cstddef>
#include <string_view>

namespace pz {

// A short number text made without allocating: room for "#0.00" of any
// single and for NumStr of any value.
struct NumberText {
  char chars[64];
  std::size_t begin = 0, size = 0;  // the text is chars[begin, begin + size)
  std::string_view View() const { return {chars + begin, size}; }
};

// The plain version of the writers below: FormatNum(value, digits) copied
// into `text` (cut at the buffer's size), and NumVal of that text returned.
double PlainFormatNumRead(double value, int digits, NumberText& text);

// "#0.00" of a single-precision value, returning what the text reads as.
// Fast path of PlainFormatNumRead(value, kSingleDigits, text): a single from
// 0.01 to below 1e7 is written from its seven digits, and what the text
// reads as is its hundredths / 100, the same division reading performs.
double FormatSingle(float value, NumberText& text);

// What FormatSingle's text of `value` reads as, without making the text.
double ReadTwoDecimals(float value);

// "#0.00" of a value at `digits` significant digits into a fixed buffer (cut
// at its size, which holds the text of any value below 1e60), returning what
// the text reads as. Fast path of PlainFormatNumRead: a double that is the
// nearest to a whole number of hundredths below 1e13 is written as those
// hundredths and reads back as itself (see NearestHundredths).
double FormatNumRead(double value, int digits, NumberText& text);

}  // namespace pz
