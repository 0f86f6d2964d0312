// Splitting a statement into its first word and the rest.
#include <gtest/gtest.h>

#include "base/Divide.h"

namespace pz {
namespace {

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
    std::string head, rest;
    Divide(c.all, head, rest);
    EXPECT_EQ(head, c.head) << '[' << c.all << ']';
    EXPECT_EQ(rest, c.rest) << '[' << c.all << ']';
  }
}

// The copy-free split agrees with Divide wherever it takes a statement, and
// leaves tabs and doubled blanks after the first word to Divide.
TEST(Divide, InPlaceAgreesOrDeclines) {
  struct Case { const char* all; bool taken; } cases[] = {
      {"run 100", true},       {"  point 10 20 ", true}, {"end", true},           {"", true},
      {"   ", true},           {"goto  :top", true},     {"if x = 5 then :top", true},
      {"run\t100", false},     {"\t run 100", false},    {"a b \t c", false},      {"goto :a  b", false},
      {"run 100  ", false},    {"run\u3000100", true},
  };
  for (const Case& c : cases) {
    std::string head, rest;
    Divide(c.all, head, rest);
    std::string_view headView = "unchanged", restView = "unchanged";
    EXPECT_EQ(DivideInPlace(c.all, headView, restView), c.taken) << '[' << c.all << ']';
    if (!c.taken) {
      EXPECT_EQ(headView, "unchanged");
      continue;
    }
    EXPECT_EQ(headView, head) << '[' << c.all << ']';
    EXPECT_EQ(restView, rest) << '[' << c.all << ']';
  }
}

TEST(Divide, AppendsToWhatTheOutputsHold) {
  std::string head = "x", rest = "w";
  Divide("y z", head, rest);
  EXPECT_EQ(head, "xy");
  EXPECT_EQ(rest, "wz");
}

TEST(Divide, HasNoLengthLimit) {
  std::string all = "goto " + std::string(40000, 'a') + "  b";
  std::string head, rest;
  Divide(all, head, rest);
  EXPECT_EQ(head, "goto");
  EXPECT_EQ(rest, std::string(40000, 'a') + " b");
}

// Every text of up to seven blanks, tabs and letters: Divide and, where it
// takes the text, DivideInPlace give what the plain version gives.
TEST(Divide, AgreesWithThePlainVersion) {
  const char alphabet[] = {' ', '\t', 'a', 'b'};
  for (int length = 0; length <= 7; ++length) {
    int count = 1 << (2 * length);
    for (int n = 0; n < count; ++n) {
      std::string all;
      for (int i = 0, m = n; i < length; ++i, m >>= 2) all.push_back(alphabet[m & 3]);
      std::string head, rest, plainHead, plainRest;
      Divide(all, head, rest);
      PlainDivide(all, plainHead, plainRest);
      ASSERT_EQ(head, plainHead) << "[" << all << "]";
      ASSERT_EQ(rest, plainRest) << "[" << all << "]";
      std::string_view headView, restView;
      if (DivideInPlace(all, headView, restView)) {
        ASSERT_EQ(headView, plainHead) << "[" << all << "]";
        ASSERT_EQ(restView, plainRest) << "[" << all << "]";
      }
    }
  }
}

}  // namespace
}  // namespace pz
