// Hints for a learner's slips, from the statement a run failed on and the
// store it left.
#include <gtest/gtest.h>

#include "engine/Hint.h"
#include "support/Slips.h"
#include "support/TestSupport.h"

namespace pz {
namespace {

TEST(Hint, EachSlipOfTheTableGetsItsHintAndMarks) {
  for (const test::SlipCase& c : test::kSlipCases) {
    test::Bench bench;
    Key key = bench.Run(c.program);
    EXPECT_EQ(KeyName(key), c.key) << c.program;
    std::string statement = bench.Field(Field::display);
    Hint hint = FindHint(statement, key, bench.store);
    EXPECT_EQ(hint.text, c.hint) << c.program;
    if (*c.marked == '\0') {
      EXPECT_TRUE(hint.marks.empty()) << c.program;
      continue;
    }
    ASSERT_FALSE(hint.marks.empty()) << c.program;
    for (const ByteRange& m : hint.marks) {
      ASSERT_LE(m.begin, m.end);
      ASSERT_LE(m.end, statement.size()) << c.program;
    }
    const ByteRange& first = hint.marks.front();
    EXPECT_EQ(statement.substr(first.begin, first.end - first.begin), c.marked) << c.program;
  }
}

TEST(Hint, MarksEveryFullWidthBlank) {
  Hint hint = FindHint("point　1　2", Key::nocom, "");
  EXPECT_EQ(hint.marks, (std::vector<ByteRange>{{5, 8}, {9, 12}}));
}

TEST(Hint, OnlyFailuresGetHints) {
  for (Key key : {Key::none, Key::end, Key::stopped, Key::zerodiv, Key::overflow, Key::fumei, Key::nofile})
    EXPECT_TRUE(FindHint("run　１００", key, "").Empty()) << KeyName(key);
}

TEST(Hint, ReadsAnyTextWithoutFault) {
  // Broken UTF-8, lone quotes and signs, a broken store: no hint or a hint
  // whose marks stay inside the statement.
  for (std::string_view s : {"\xff\xfe", "'", " '", "\xef\xbc", "run \xef\xbc\x91\xef", "++", "-- ：", "ｒ"}) {
    for (Key key : {Key::nocom, Key::nodim, Key::syntax, Key::nolabel}) {
      Hint hint = FindHint(s, key, "\"a\",\"000");
      for (const ByteRange& m : hint.marks) EXPECT_LE(m.end, s.size()) << s;
    }
  }
}

}  // namespace
}  // namespace pz
