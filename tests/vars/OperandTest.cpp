// Operand evaluation: numbers, names and relative changes.
#include <gtest/gtest.h>

#include "vars/Dim.h"
#include "vars/LetCal.h"
#include "vars/Operand.h"
#include "support/TestSupport.h"

namespace pz {
namespace {

struct Vars {
  test::TempFolder folder;
  VariableStore store{folder.Path()};
  // Declares each name=value pair.
  explicit Vars(std::initializer_list<std::pair<const char*, const char*>> values) {
    store.Create();
    for (auto [name, value] : values) {
      Pz_dim(store, name);
      Pz_letcal(store, std::string(name) + " = " + value);
    }
  }
};

TEST(DataToNum, FromACurrentValueOfTen) {
  Vars v({{"x", "2.5"}, {"tenth", ".1"}, {"++", "3"}, {"--", "4"}, {"ab", "6"}, {"abc", "7"}});
  struct Case { const char* in; const char* out; } cases[] = {
      {"5", "5"},      {"+5", "+5"},    {"-5", "-5"},    {"007", "007"},   {"1e3", "1e3"},
      {"++5", " 15"},  {"--5", " 5"},   {"--15", "-5"},  {"++-5", " 5"},   {"+++5", " 15"},
      {"---5", " 15"}, {"++x", " 12.5"}, {"--x", " 7.5"}, {"x", " 2.5"},   {"++tenth", " 10.1000000014901"},
      {"++", " 3"},    {"--", " 4"},    {"ab", " 6"},    {"abc", " 7"},    {"++1e2", " 110"},
  };
  for (const Case& c : cases) {
    std::string out = " 10";
    EXPECT_EQ(DataToNum(v.store, out, c.in), Key::none) << c.in;
    EXPECT_EQ(out, c.out) << c.in;
  }
}

TEST(DataToNum, FromAnEmptyCurrentValue) {
  Vars v({});
  std::string out;
  DataToNum(v.store, out, "++5");
  EXPECT_EQ(out, " 5");
  out.clear();
  DataToNum(v.store, out, "--5");
  EXPECT_EQ(out, "-5");
}

TEST(DataToNum, FailuresLeaveTheCurrentValue) {
  Vars v({});
  struct Case { const char* in; const char* current; Key key; } cases[] = {
      {"++abc", " 10", Key::nodim}, {"abc", " 10", Key::nodim}, {"", " 10", Key::nodim},
      {"1e", " 10", Key::nodim},    // no number: a name
      {"++1e999", " 10", Key::overflow}, {"++1e308", "1e308", Key::overflow},
  };
  for (const Case& c : cases) {
    std::string out = c.current;
    EXPECT_EQ(DataToNum(v.store, out, c.in), c.key) << c.in;
    EXPECT_EQ(out, c.current) << c.in;
  }
}

}  // namespace
}  // namespace pz
