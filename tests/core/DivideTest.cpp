// Splitting a statement into its first word and the rest.
#include <gtest/gtest.h>

#include "core/Divide.h"

namespace pz {
namespace {

// Runs of blanks shrink to one, even at the end, so "20  " leaves "20 ". A tab is dropped without
// splitting: "run\t100" is the one word "run100", and in "\t run 100" the blank after the tab ends
// an empty first word.
TEST(Divide, FirstWordAndRest) {
  struct Case { const char* all; const char* head; const char* rest; } cases[] = {
      {"run 100", "run", "100"},
      {"  point   10   20  ", "point", "10 20 "},
      {"end", "end", ""},
      {"", "", ""},
      {"   ", "", ""},
      {"goto  :top", "goto", ":top"},
      {"if x = 5 then :top", "if", "x = 5 then :top"},
      {"run\t100", "run100", ""},
      {"\t run 100", "", "run 100"},
      {"a b \t c", "a", "b  c"},  // a blank after a tab is copied
      {"run\u3000100", "run\u3000100", ""},
      {"goto :a  b", "goto", ":a b"},
  };
  for (const Case& c : cases) {
    // Fresh strings for each case, since Divide appends and would otherwise carry one case's words
    // into the next.
    std::string head, rest;
    Divide(c.all, head, rest);
    EXPECT_EQ(head, c.head) << '[' << c.all << ']';
    EXPECT_EQ(rest, c.rest) << '[' << c.all << ']';
  }
}

TEST(Divide, AppendsToWhatTheOutputsHold) {
  std::string head = "x", rest = "w";
  Divide("y z", head, rest);
  EXPECT_EQ(head, "xy");
  EXPECT_EQ(rest, "wz");
}

TEST(Divide, HasNoLengthLimit) {
  // The two blanks before "b" check that shrinking still works past 40000 letters.
  std::string all = "goto " + std::string(40000, 'a') + "  b";
  std::string head, rest;
  Divide(all, head, rest);
  EXPECT_EQ(head, "goto");
  EXPECT_EQ(rest, std::string(40000, 'a') + " b");
}

}  // namespace
}  // namespace pz
