// The language's words: what a command word is, and what cannot be a name.
#include <gtest/gtest.h>

#include "base/Keywords.h"

namespace pz {
namespace {

TEST(IsReservedWord, TheElevenWords) {
  for (const char* w : {"cal", "dim", "end", "goto", "if", "then", "let", "pen", "point", "rot", "run"})
    EXPECT_TRUE(IsReservedWord(w)) << w;
  for (const char* w : {"", "Let", "DIM", "ends", "x"}) EXPECT_FALSE(IsReservedWord(w)) << w;
}

TEST(FindKeyword, NamesEachWordAndNothingElse) {
  for (std::size_t i = 0; i < kKeywordCount; ++i) EXPECT_EQ(FindKeyword(kKeywordWords[i]), Keyword(i));
  for (const char* w : {"", " run", "run ", "r", "runs", "End"}) EXPECT_FALSE(FindKeyword(w)) << w;
}

}  // namespace
}  // namespace pz
