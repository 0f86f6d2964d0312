// The pieces of a line in its bytes: the places the editor's colours take.
// (What each kind of piece is, case by case, the program window's tests
// hold through the characters of its lines.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/LineItems.h"

namespace pz {
namespace {

using K = ItemKind;

TEST(LineItems, PlacesPiecesOnTheLinesBytes) {
  struct Case {
    std::string line;
    std::vector<LineItem> items;
  };
  std::vector<Case> cases = {
      // あ takes three bytes: the comment ends at byte 5.
      {"' \xE3\x81\x82, run 10", {{0, 5, K::comment}, {7, 10, K::command}, {11, 13, K::number}}},
      // A quoted item's piece comes before the pieces inside it.
      {"\"pen 1\" x,:a", {{0, 7, K::quoted}, {1, 4, K::command}, {5, 6, K::number}, {7, 9, K::dropped},
                          {10, 12, K::label}}},
      {"\tgoto\t:a", {}},  // a tab is no blank: "goto\t:a" is the first word
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(LineItems(c.line), c.items) << c.line;
}

}  // namespace
}  // namespace pz
