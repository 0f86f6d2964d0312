/*
 * Converts between CP932 bytes and UTF-8 by table lookup. Decoding tries a byte alone, then as the
 * lead of a pair, and replaces what fits neither; encoding checks each UTF-8 sequence, then
 * searches for its code point, and gives up at the first failure. The binary searches need kLeads
 * and kEncode in ascending order, and the rows of kDouble must follow the order of kLeads.
 */
#include "base/Cp932.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace pz {
namespace {

#include "base/Cp932Table.inc"

// Writes at most three bytes, so `cp` must be below 0x10000: 0x3042 gives E3 81 82.
void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

// The row of trail bytes of `lead`; nullptr when it leads no code.
const std::uint16_t* rowOf(unsigned char lead) {
  const std::uint8_t* at = std::lower_bound(std::begin(kLeads), std::end(kLeads), lead);
  return at != std::end(kLeads) && *at == lead ? kDouble[at - std::begin(kLeads)] : nullptr;
}

// The code point of the UTF-8 sequence at `i`, advancing `i`; false when it
// is not a valid sequence (overlong, a surrogate, beyond U+10FFFF, cut off).
bool nextCodePoint(std::string_view s, std::size_t& i, std::uint32_t& cp) {
  unsigned char c = s[i];
  std::size_t n = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return false;
  // Keeps the lead byte's payload bits: for n = 3 the mask is 0xFF >> 4 = 0x0F, so E3 gives 3.
  cp = n == 1 ? c : c & (0xFF >> (n + 1));
  for (std::size_t k = 1; k < n; ++k) {
    unsigned char d = s[i + k];
    if ((d & 0xC0) != 0x80) return false;
    cp = cp << 6 | (d & 0x3F);
  }
  // The least value each length may carry: E0 80 80 gives 0, below 0x800, and is refused. A
  // failure leaves `i` at the lead byte.
  constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += n;
  return true;
}

}  // namespace

std::string DecodeCp932(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2 + 16);
  for (std::size_t i = 0; i < bytes.size();) {
    unsigned char b = bytes[i];
    if (kSingle[b] != 0xFFFF) {
      appendUtf8(out, kSingle[b]);
      ++i;
      continue;
    }
    const std::uint16_t* row = rowOf(b);
    // The bound is tested before the trail byte is read, so a lead byte that ends the input gives
    // 0, which means no code.
    std::uint16_t cp = row != nullptr && i + 1 < bytes.size() ? row[static_cast<unsigned char>(bytes[i + 1])] : 0;
    if (cp != 0) {
      appendUtf8(out, cp);
      i += 2;
    } else {
      out += "\xEF\xBF\xBD";  // U+FFFD, and on at the next byte
      ++i;
    }
  }
  return out;
}

std::optional<std::string> EncodeCp932(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t cp = 0;
    if (!nextCodePoint(utf8, i, cp)) return std::nullopt;
    const EncodedChar* at = std::lower_bound(std::begin(kEncode), std::end(kEncode), cp,
                                             [](const EncodedChar& e, std::uint32_t c) { return e.character < c; });
    if (at == std::end(kEncode) || at->character != cp) return std::nullopt;
    if (at->code == 0xFFFF) continue;  // written as nothing
    if (at->code > 0xFF) out.push_back(char(at->code >> 8));
    out.push_back(char(at->code & 0xFF));
  }
  return out;
}

}  // namespace pz
