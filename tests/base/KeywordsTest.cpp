// The language's reserved words, row by row: what finds each, what a command
// word is, and what cannot be a name.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "base/Keywords.h"

namespace pz {
namespace {

TEST(ReservedWords, TheTenCommandWordsAndThen) {
  std::set<std::string_view> commands, joining;
  for (const ReservedWord& row : kReservedWords) (row.kind == WordKind::command ? commands : joining).insert(row.word);
  EXPECT_EQ(commands, (std::set<std::string_view>{"cal", "dim", "end", "goto", "if", "let", "pen", "point", "rot", "run"}));
  EXPECT_EQ(joining, (std::set<std::string_view>{"then"}));
}

// Each row is found by its own word exactly, and by nothing near it.
TEST(ReservedWords, EachRowIsFoundByItsWordAlone) {
  for (const ReservedWord& row : kReservedWords) {
    std::string word(row.word);
    SCOPED_TRACE(word);
    EXPECT_EQ(FindKeyword(word), row.keyword);
    EXPECT_EQ(&RowOf(row.keyword), &row);
    EXPECT_TRUE(IsReservedWord(word));
    EXPECT_EQ(IsCommandWord(word), row.kind == WordKind::command);
    std::string capital = word;
    capital[0] = char(std::toupper(static_cast<unsigned char>(capital[0])));
    for (const std::string& near : {capital, word + "s", " " + word, word + " ", word.substr(0, word.size() - 1)}) {
      EXPECT_FALSE(FindKeyword(near)) << near;
      EXPECT_FALSE(IsCommandWord(near)) << near;
    }
  }
  EXPECT_FALSE(FindKeyword(""));
  EXPECT_FALSE(IsCommandWord(""));
}

}  // namespace
}  // namespace pz
