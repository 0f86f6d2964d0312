// Warnings for statements that run but almost surely mean something else,
// from the program's text and, after a run, from what it drew.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/Warnings.h"
#include "support/TestSupport.h"
#include "support/WarningCases.h"

namespace pz {
namespace {

std::string marked(std::string_view text, const Warning& w) {
  return std::string(text.substr(w.range.begin, w.range.end - w.range.begin));
}

TEST(Warnings, EachCaseOfTheTableGetsItsWarningsAfterItsRun) {
  for (const test::WarningCase& c : test::kWarningCases) {
    test::Bench bench;
    Key key = bench.Run(c.program);
    std::string_view text = bench.interpreter.ProgramText();
    EXPECT_EQ(text, c.program);
    std::vector<Warning> found = FindWarnings(text, key, bench.interpreter.Drawing());
    ASSERT_EQ(found.size(), c.warnings.size()) << c.program << (found.empty() ? "" : found[0].text);
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].line, c.warnings[i].line) << c.program;
      EXPECT_EQ(found[i].text, c.warnings[i].text) << c.program;
      EXPECT_EQ(marked(text, found[i]), c.warnings[i].marked) << c.program;
    }
  }
}

TEST(Warnings, EveryExampleProgramGetsNone) {
  int examples = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PZ_TEST_DATA "/../examples")) {
    if (entry.path().extension() != ".txt" || entry.path().filename() == "CMakeLists.txt") continue;
    ++examples;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    test::Bench bench;
    Key key = bench.Run(bytes.str());
    EXPECT_EQ(key, Key::end) << entry.path();
    EXPECT_EQ(FindWarnings(bench.interpreter.ProgramText(), key, bench.interpreter.Drawing()), std::vector<Warning>{})
        << entry.path();
  }
  EXPECT_GT(examples, 0);
}

// The fast path skips programs that hold none of the words, labels or tabs
// the rules look at, and the items before the first one that does; every
// such program must get what reading every item gives.
TEST(Warnings, TheFastPathGivesWhatReadingEveryItemGives) {
  DrawingRecord none;
  DrawingRecord moved;
  moved.penUpRunLine = 2;
  moved.penUpRun = {8, 15};
  const char* programs[] = {
      "", "run 100\nrot 90\n", "run 100\nrun 100\nif n < 1 then :x\n", "\"goto :nowhere\"\n",
      "run 1\ng\toto :x\n", "rot 1\n:a\n:a\n", "' if\nrun 1, dim a b\n", "run 1\r\nlet n = n + 1 * 2\r\n",
      "run 1\n\tcal n = 1 + 2 3\n",
  };
  for (const char* program : programs)
    for (const DrawingRecord& drawing : {none, moved})
      for (Key key : {Key::none, Key::end, Key::nolabel})
        EXPECT_EQ(FindWarnings(program, key, drawing), PlainFindWarnings(program, key, drawing)) << program;
  for (const test::WarningCase& c : test::kWarningCases) {
    std::string shifted = "run 1\nrot 1\n" + std::string(c.program);
    EXPECT_EQ(FindWarnings(shifted, Key::none, none), PlainFindWarnings(shifted, Key::none, none)) << c.program;
  }
  EXPECT_FALSE(MayWarn("pen 1\nrun 100\nrot ++91\n' segments\n"));
}

// MayWarn's pass of eight bytes at a time answers as one search for each
// word does: each word and its near misses at every place in and across
// the words of eight, beside the bytes around the letters it tests for
// ('b', 'm', those letters with the high bit, UTF-8), and random texts of
// those pieces.
TEST(Warnings, MayWarnsOnePassAnswersAsItsSearches) {
  const char* pieces[] = {":", "\t", "if", "goto", "let", "cal", "dim", "i", "go", "got", "le", "ca", "di",
                          "i f", "go\nto", "lex", "cab", "dix", "b", "m", "e", "k", "\xE9", "\xEC", "\xBA",
                          "\x89", "ペン", "ｉｆ", "run 100", "\r\n", "", " "};
  for (const char* piece : pieces)
    for (std::size_t before = 0; before <= 17; ++before)
      for (const char* filler : {"rrrrrrrrrrrrrrrrrrrrrrr", "bmbmbmbmbmbmbmbmbmbmbmb", "\xE3\x81\x82\xE3\x81\x82"}) {
        std::string text = std::string(filler).substr(0, before) + piece + "runrun";
        EXPECT_EQ(MayWarnInOnePass(text), MayWarnBySearches(text)) << text;
        text.resize(before + std::string_view(piece).size());
        EXPECT_EQ(MayWarnInOnePass(text), MayWarnBySearches(text)) << text;
      }
  std::mt19937 random(16);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (std::size_t n = random() % 12; n > 0; --n) text += pieces[random() % std::size(pieces)];
    EXPECT_EQ(MayWarnInOnePass(text), MayWarnBySearches(text)) << text;
  }
}

TEST(Warnings, OnlyComparisonsOtherThanEqualityAreWarnedOf) {
  for (const char* word : {"<", ">", "<=", ">=", "<>", "!=", "＜", "＞", "≦", "≧", "≠"}) {
    std::string program = std::string("if n ") + word + " 1 then :x\n:x\n";
    std::vector<Warning> w = FindWarnings(program);
    ASSERT_EQ(w.size(), 1u) << word;
    EXPECT_EQ(marked(program, w[0]), word);
  }
  for (const char* word : {"=", "==", "＝", "is", "then"})
    EXPECT_TRUE(FindWarnings(std::string("if n ") + word + " 1 then :x\n:x\n").empty()) << word;
}

TEST(Warnings, PlainJumpsAndTheirTargetsGetNone) {
  // A bare goto starts again; a target equal to any item, a comment or a
  // statement included, is found; a tab before the first word is dropped.
  for (const char* program : {"goto\n", "goto ' x\n' x\n", "goto run 5\nrun 5\n", "\tgoto :a\n:a\n",
                              "goto :a, :a\r\n", "goto :a b\n\":a b\"\n"})
    EXPECT_TRUE(FindWarnings(program).empty()) << program;
}

TEST(Warnings, ATabInsideTheIfWordsShiftsThemAsTheRunDoes) {
  // «n\t=» is one word «n=»: «1» is the comparison, «then» the operand and
  // «:x» stands where then goes, so the target is empty.
  std::vector<Warning> w = FindWarnings("if n\t= 1 then :x\n:x\n");
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].text, "「then」がないので「:x」は飛び先になりません。「if n\t= 1 then then :x」と書きます。");
}

TEST(Warnings, ListsAtMostAHundredThenHowManyMore) {
  std::string program;
  for (int i = 0; i < 130; ++i) program += "goto :nowhere\n";
  std::vector<Warning> w = FindWarnings(program);
  ASSERT_EQ(w.size(), kMaxWarnings + 1);
  EXPECT_EQ(w[99].line, 100u);
  EXPECT_EQ(w.back().text, "ほか 30 件");
  EXPECT_EQ(w.back().line, 101u);
  EXPECT_EQ(w.back().range.begin, w.back().range.end);
}

TEST(Warnings, TheRunWarningNeedsARunThatEndedAndMovedWithThePenUp) {
  DrawingRecord moved{.lineRequested = false, .penUpRunLine = 1, .penUpRun = {0, 7}};
  EXPECT_EQ(FindWarnings("run 100", Key::none, moved).size(), 1u);
  EXPECT_EQ(FindWarnings("run 100", Key::end, moved).size(), 1u);
  for (Key key : {Key::stopped, Key::nodim, Key::nomem}) EXPECT_TRUE(FindWarnings("run 100", key, moved).empty());
  DrawingRecord drew = moved;
  drew.lineRequested = true;
  EXPECT_TRUE(FindWarnings("run 100", Key::none, drew).empty());
  EXPECT_TRUE(FindWarnings("run 100", Key::none, DrawingRecord{}).empty());
}

TEST(Warnings, ASingleStepAddsNothingToTheRunsDrawing) {
  test::Bench bench;
  ASSERT_EQ(bench.Run("run 100\n"), Key::none);
  bench.Single("pen 1");
  bench.Single("run 10");
  EXPECT_EQ(bench.interpreter.Drawing().penUpRunLine, 1u);
  EXPECT_FALSE(bench.interpreter.Drawing().lineRequested);
}

}  // namespace
}  // namespace pz
