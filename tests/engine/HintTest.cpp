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
    Hint hint = FindHint(statement, key, bench.store, bench.interpreter.ProgramText());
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

TEST(Hint, SignsAndPunctuationInsideNamesAndWordsGetNoHint) {
  // 「ー」 inside a word, alone where no sign goes, and 「、」 inside a
  // declared name are what they are; none of them is a slip.
  test::Vars vars({{"a、b", nullptr}, {"スピード", nullptr}});
  for (const char* statement : {"run スピード2", "run ー", "rot aー1", "let a、b = c", "run スーパー"}) {
    Hint hint = FindHint(statement, Key::nodim, vars.store);
    EXPECT_EQ(hint.text.find("ー」は"), std::string::npos) << statement << hint.text;
    EXPECT_EQ(hint.text.find("、」は"), std::string::npos) << statement << hint.text;
  }
}

TEST(Hint, AGuessNeedsOneCandidateOfTwoCharactersOrMore) {
  test::Vars vars({{"ab", nullptr}, {"ac", nullptr}, {"x", nullptr}});
  EXPECT_TRUE(FindHint("run ad", Key::nodim, vars.store).Empty());  // two within one edit
  EXPECT_TRUE(FindHint("run y", Key::nodim, vars.store).Empty());   // one character
  EXPECT_EQ(FindHint("run ba", Key::nodim, vars.store).text,      // a swap is one edit
            "ヒント: 変数「ba」は定義されていません。「ab」のことなら「run ab」と書きます。");
  EXPECT_TRUE(FindHint("goto :tpo", Key::nolabel, "", ":top\n:tp\n").Empty());
  EXPECT_TRUE(FindHint("goto :b", Key::nolabel, "", ":a\n").Empty());
  EXPECT_TRUE(FindHint("goto :top", Key::nolabel, "", "").Empty());  // no program: no labels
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
