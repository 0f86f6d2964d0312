// Reading program text item by item, and decoding program files.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/Program.h"

namespace pz {
namespace {

struct ItemAt {
  std::string text;
  std::size_t line;
};

std::vector<ItemAt> items(std::string_view text) {
  std::vector<ItemAt> out;
  Cursor at;
  for (;;) {
    std::size_t line = at.line;
    auto item = ReadItem(text, at);
    if (!item) break;
    out.push_back({std::string(*item), line});
  }
  return out;
}

std::vector<std::string> texts(std::string_view text) {
  std::vector<std::string> out;
  for (const ItemAt& i : items(text)) out.push_back(i.text);
  return out;
}

using Texts = std::vector<std::string>;

TEST(ReadItem, SplitsAtCommasAndEveryKindOfLineEnd) {
  struct Case { const char* text; Texts expected; } cases[] = {
      {"", {}},
      {"run 100", {"run 100"}},
      {"run 100\n", {"run 100"}},
      {"a,b\nc\r\nd\re", {"a", "b", "c", "d", "e"}},
      {"a\n\nb", {"a", "", "b"}},            // an empty line is an empty item
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a"}},                          // a delimiter at the very end gives no item
      {"a\n  \t", {"a", ""}},                 // trailing blanks form one last, empty item
      {"  run 100 \t, ' note", {"run 100", "' note"}},
      {"\trun\t100", {"run\t100"}},
      {"\"dim a,b\",x", {"dim a,b", "x"}},   // quotes keep commas and are dropped
      {"  \"q\"  junk,next", {"q", "next"}},  // after the closing quote, up to the delimiter, is dropped
      {"\"open,ended\nnext", {"open,ended", "next"}},  // a quote ends at the end of its line
      {"a\"b,c", {"a\"b", "c"}},             // a quote inside an item is an ordinary character
      {"\"\"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(c.text), c.expected) << c.text;
}

TEST(ReadItem, CountsLinesForEachItem) {
  std::vector<ItemAt> got = items("a,b\r\nc\rd\n\ne");
  std::vector<std::size_t> lines;
  for (const ItemAt& i : got) lines.push_back(i.line);
  EXPECT_EQ(lines, (std::vector<std::size_t>{1, 1, 2, 3, 4, 5}));
}

TEST(DecodeProgramText, TakesUtf8AndShiftJis) {
  const std::string utf8 = "' 四角を描く\nrun 100\n";
  EXPECT_EQ(DecodeProgramText(utf8), utf8);
  EXPECT_EQ(DecodeProgramText("\xEF\xBB\xBF" + utf8), utf8);  // the byte order mark is skipped
  // "' 四角を描く" in Shift_JIS
  const std::string sjis = "' \x8E\x6C\x8A\x70\x82\xF0\x95\x60\x82\xAD\nrun 100\n";
  EXPECT_EQ(DecodeProgramText(sjis), utf8);
  // Bytes that are neither: each becomes U+FFFD, the rest survives.
  EXPECT_EQ(DecodeProgramText("run \xFF\xFF 1"), "run \xEF\xBF\xBD\xEF\xBF\xBD 1");
  EXPECT_EQ(DecodeProgramText(std::string("a\0b", 3)), std::string("a\0b", 3));
}

// Written back, Shift_JIS text gives the bytes a run reads as the same
// text, or nothing where no such bytes exist.
TEST(EncodeShiftJisProgramText, GivesBytesThatReadBackAsTheText) {
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  };
  std::vector<Case> cases = {
      {"run 100\r\n", "run 100\r\n"},
      {"\xE3\x81\x82", "\x82\xA0"},                       // あ
      {"\xEF\xBD\xB1\xE8\xA1\xA8", "\xB1\x95\x5C"},       // ｱ表: a half-width kana, a trail byte 0x5C
      {"\xEF\xBD\x9E", "\x81\x60"},                       // ～ U+FF5E
      {"\xE3\x80\x9C", std::nullopt},                      // 〜 U+301C is written as ～'s code
      {"\xF0\x9F\x98\x80", std::nullopt},                  // no code at all
      {"\xE2\x85\xA0", "\x87\x54"},                       // Ⅰ: NEC's row, the code iconv writes
      {"\xFF", std::nullopt},                                // no UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeShiftJisProgramText(c.text), c.bytes) << c.text;
}

TEST(Program, FindsTheFirstEqualItemAndRemembersIt) {
  Program p(":top\nrun 1\n:top\n:end");
  JumpTarget first = p.Find(":top");
  ASSERT_TRUE(first.found);
  EXPECT_EQ(first.after.line, 2u);
  EXPECT_FALSE(p.Find(":Top").found);
  EXPECT_TRUE(p.Find("run 1").found);
  JumpTarget last = p.Find(":end");
  ASSERT_TRUE(last.found);
  p.MoveTo(last.after);
  EXPECT_TRUE(p.AtEnd());
  // Found again without reading the text again, found or not, at the same place.
  std::uint64_t scanned = p.Scanned();
  for (const char* target : {":top", ":Top", "run 1", ":end"}) {
    JumpTarget again = p.Find(target);
    EXPECT_EQ(p.Scanned(), scanned) << target;
    EXPECT_EQ(again.found, std::string_view(target) != ":Top") << target;
    EXPECT_EQ(again.found, p.PlainFind(target).found) << target;
    EXPECT_EQ(again.after.pos, p.PlainFind(target).after.pos) << target;
  }
  EXPECT_EQ(p.Find(":top").after.pos, first.after.pos);
  EXPECT_EQ(p.Find(":top").after.line, first.after.line);
}

}  // namespace
}  // namespace pz
