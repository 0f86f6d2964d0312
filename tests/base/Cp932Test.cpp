// The project's CP932 tables against glibc's iconv, which they must equal
// code by code: every one- and two-byte input decodes alike (a failure at the
// same byte becomes the same U+FFFD), random byte strings too, and every
// character encodes alike or fails alike.
#include <gtest/gtest.h>

#include <iconv.h>
#include <optional>
#include <random>
#include <string>

#include "base/Cp932.h"

namespace pz {
namespace {

// iconv's reading, a failing byte replaced and skipped, as the program reader does it.
std::string iconvDecode(iconv_t cd, std::string_view bytes) {
  // The descriptor is shared by many calls, so state left by an earlier input is cleared first.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Three bytes per input byte is enough: a half-width kana or a replaced byte grows from one byte
  // to three.
  std::string out(bytes.size() * 3 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size(), outLeft = out.size();
  char* o = out.data();
  while (inLeft > 0) {
    // Success means all input was consumed. On failure iconv has already moved the pointers and
    // counts past what it converted, so in stands at the failing byte.
    if (iconv(cd, &in, &inLeft, &o, &outLeft) != std::size_t(-1)) break;
    for (char c : std::string_view("\xEF\xBF\xBD")) *o++ = c;
    outLeft -= 3;
    // Only one byte is skipped, so the second byte of a bad pair is read afresh: 81 20 gives
    // U+FFFD and then a space.
    ++in, --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(out.size() - outLeft);
  return out;
}

std::optional<std::string> iconvEncode(iconv_t cd, std::string_view utf8) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out(utf8.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size(), outLeft = out.size();
  char* o = out.data();
  // One failing character rejects the whole text, with no replacement as in decoding.
  if (iconv(cd, &in, &inLeft, &o, &outLeft) == std::size_t(-1)) return std::nullopt;
  // A null input with a real output buffer writes out whatever the converter still holds.
  if (iconv(cd, nullptr, nullptr, &o, &outLeft) == std::size_t(-1)) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

class Cp932 : public ::testing::Test {
 protected:
  void SetUp() override {
    // iconv_open takes the target set first, then the source.
    decoder_ = iconv_open("UTF-8", "CP932");
    encoder_ = iconv_open("CP932", "UTF-8");
    ASSERT_NE(decoder_, iconv_t(-1));
    ASSERT_NE(encoder_, iconv_t(-1));
  }
  void TearDown() override {
    iconv_close(decoder_);
    iconv_close(encoder_);
  }
  iconv_t decoder_{}, encoder_{};
};

TEST_F(Cp932, EveryOneAndTwoByteCodeDecodesAsIconvDecodesIt) {
  for (int a = 0; a < 256; ++a) {
    std::string one(1, char(a));
    ASSERT_EQ(DecodeCp932(one), iconvDecode(decoder_, one)) << a;
    for (int b = 0; b < 256; ++b) {
      std::string two{char(a), char(b)};
      ASSERT_EQ(DecodeCp932(two), iconvDecode(decoder_, two)) << a << " " << b;
    }
  }
  // The fixed seed makes a failure repeatable. Longer strings show whether both sides pick up at
  // the same byte after an error.
  std::mt19937 random(932);
  std::uniform_int_distribution<int> byte(0, 255), length(1, 12);
  for (int i = 0; i < 20000; ++i) {
    std::string bytes;
    for (int k = length(random); k > 0; --k) bytes.push_back(char(byte(random)));
    ASSERT_EQ(DecodeCp932(bytes), iconvDecode(decoder_, bytes));
  }
}

TEST_F(Cp932, EveryCharacterEncodesAsIconvEncodesIt) {
  // Builds UTF-8 by hand from the code point: U+3042 becomes E3 81 82.
  auto utf8 = [](char32_t cp) {
    std::string s;
    if (cp < 0x80) s = {char(cp)};
    else if (cp < 0x800) s = {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
    else if (cp < 0x10000) s = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
    else s = {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)), char(0x80 | ((cp >> 6) & 0x3F)),
              char(0x80 | (cp & 0x3F))};
    return s;
  };
  for (char32_t cp = 0; cp < 0x110000; ++cp) {
    // Surrogates are no characters and have no valid UTF-8; one is tried below as ED A0 80.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    std::string text = utf8(cp);
    ASSERT_EQ(EncodeCp932(text), iconvEncode(encoder_, text)) << std::hex << std::uint32_t(cp);
  }
  // In order: an overlong NUL, a surrogate, U+110000 just past the last code point, a cut-off
  // sequence, and a stray byte after a good character.
  for (std::string bad : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE3\x81", "a\xFF"})
    EXPECT_EQ(EncodeCp932(bad), std::nullopt) << "not UTF-8";
  EXPECT_EQ(EncodeCp932("run \xEF\xBC\x91"), std::string("run \x82\x50")) << "a text of several characters";
}

}  // namespace
}  // namespace pz
