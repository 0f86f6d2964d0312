// Looking at eight bytes of a text at once, for the scans that every
// statement makes (item delimiters, blanks and tabs).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace pz {

static_assert(std::endian::native == std::endian::little, "bytes are numbered from the low end of a word");

// The eight bytes at `p` as one word, the first in the lowest byte.
inline std::uint64_t LoadWord(const char* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// A word with the high bit set in exactly the bytes of `word` that equal `c`.
inline std::uint64_t BytesEqual(std::uint64_t word, char c) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  std::uint64_t x = word ^ (0x0101010101010101ULL * std::uint8_t(c));
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The index (0 to 7) of the first byte marked in a mask made by BytesEqual.
inline int FirstMarked(std::uint64_t mask) { return std::countr_zero(mask) / 8; }

}  // namespace pz
