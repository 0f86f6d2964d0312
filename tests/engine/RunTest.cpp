// The run loop and the single step, on whole programs.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "support/TestSupport.h"

namespace pz {
namespace {

using test::Bench;

TEST(RunLoop, EndsAtTheEndOfTheFileOrAtEnd) {
  Bench b;
  EXPECT_EQ(b.Run("pen 1\nrun 10\n"), Key::none);
  EXPECT_EQ(b.interpreter.Steps(), 2);
  EXPECT_EQ(b.Run("end\nrun 10"), Key::end);
  EXPECT_EQ(b.Field(Field::display), "end");
  EXPECT_EQ(b.interpreter.Steps(), 1);
  EXPECT_FALSE(b.interpreter.Running());
}

TEST(RunLoop, AnEmptyProgramOnlyResetsTheFields) {
  Bench b;
  b.panel.SetText(Field::x, "5.00");
  b.panel.SetText(Field::pen, " 1");
  EXPECT_EQ(b.Run(""), Key::none);
  EXPECT_EQ(b.Field(Field::x), "0.00");
  EXPECT_EQ(b.Field(Field::pen), "0");
  EXPECT_EQ(b.interpreter.Steps(), 0);
  EXPECT_EQ(b.interpreter.Line(), 0u);
}

TEST(RunLoop, AnEmptyLineIsAnEmptyStatement) {
  Bench b;
  EXPECT_EQ(b.Run("run 1\n\n"), Key::none);
  EXPECT_EQ(b.Field(Field::display), "");
  EXPECT_EQ(b.Field(Field::pen), " 0");
  EXPECT_EQ(b.interpreter.Steps(), 2);
}

TEST(RunLoop, CommentsAndLabelsNeverReachTheDisplay) {
  Bench b;
  EXPECT_EQ(b.Run("run 1\n' note\n:label\n  ' indented"), Key::none);
  EXPECT_EQ(b.Field(Field::display), "run 1");
  EXPECT_EQ(b.interpreter.Line(), 1u);
}

TEST(RunLoop, StopsAtTheFirstFailureWhichStaysOnDisplay) {
  Bench b;
  EXPECT_EQ(b.Run("run 1\nRun 10\nrun 2"), Key::nocom);
  EXPECT_EQ(b.Field(Field::display), "Run 10");
  EXPECT_EQ(b.interpreter.Line(), 2u);
}

// The loop's statements, with the comments, labels, quoted and comma items
// and tabs among them, come the same on every turn as on the first.
TEST(RunLoop, ALoopReadsTheSameStatementsOnEveryTurn) {
  Bench b;
  std::string path = b.folder.Write("loop.txt",
                                    "dim n\npen 1\n:top\n' a comment in the loop\nlet n = n + 1, run 10\n"
                                    "  \"rot ++90\"  , :skip\nlet n =\tn + 0\nrot  ++0\nif n = 4 then :done\n"
                                    "goto :top\n:done\nrun 1\n");
  ASSERT_EQ(b.interpreter.Start(path, "loop.txt"), Key::none);
  std::vector<std::pair<std::string, std::size_t>> steps;
  while (b.interpreter.Pending()) {
    ASSERT_EQ(b.interpreter.Step(), Key::none) << b.Field(Field::display);
    steps.emplace_back(b.Field(Field::display), b.interpreter.Line());
  }
  std::vector<std::pair<std::string, std::size_t>> turn = {
      {"let n = n + 1", 5}, {"run 10", 5}, {"rot ++90", 6}, {"let n =\tn + 0", 7},
      {"rot  ++0", 8},      {"if n = 4 then :done", 9},     {"goto :top", 10},
  };
  ASSERT_EQ(steps.size(), 2 + 4 * turn.size());
  EXPECT_EQ(steps[0], std::make_pair(std::string("dim n"), std::size_t(1)));
  for (std::size_t i = 0; i + 1 < 4 * turn.size(); ++i) EXPECT_EQ(steps[2 + i], turn[i % turn.size()]) << i;
  EXPECT_EQ(steps.back(), std::make_pair(std::string("run 1"), std::size_t(12)));
  EXPECT_EQ(b.Store(), "\"n\",\"     4.00\"\r\n");
  EXPECT_EQ(b.surface.Lines().size(), 5u);
}

TEST(RunLoop, EveryRunStartsFreshButDrawsOverTheLast) {
  Bench b;
  EXPECT_EQ(b.Run("dim a\npen 1\nrun 100\nrot 90"), Key::none);
  EXPECT_EQ(b.Run("dim a\npen 1\nrun 100"), Key::none);  // the store is empty again
  EXPECT_EQ(b.surface.Lines().size(), 2u);
  EXPECT_EQ(b.surface.Lines()[1], (Line{0, 0, 0, 100}));
}

TEST(RunLoop, AMissingProgramIsNofileWithItsName) {
  Bench b;
  EXPECT_EQ(b.interpreter.Start(b.folder.Path() + "/none.txt", "none.txt"), Key::nofile);
  EXPECT_EQ(KeyMessage(Key::nofile, "none.txt"), "プログラムファイルを開けませんでした。\rnone.txt");
  EXPECT_FALSE(b.interpreter.Running());
}

TEST(RunLoop, OnlyARegularFileIsRead) {
  // A pipe would block the run before it starts, a device never ends.
  Bench b;
  std::string fifo = b.folder.Path() + "/fifo.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A file beyond the largest program is refused before it is read (sparse here).
  std::string huge = b.folder.Write("huge.txt", "");
  std::filesystem::resize_file(huge, Program::kMaxProgramBytes + 1);
  for (const std::string& path : {fifo, std::string("/dev/zero"), b.folder.Path(), huge})
    EXPECT_EQ(b.interpreter.Start(path, path), Key::nofile) << path;
}

TEST(RunLoop, TheProgramIsReadOnceWhenTheRunStarts) {
  Bench b;
  std::string path = b.folder.Write("p.txt", "dim n\n:a\nlet n = n + 1\nif n = 3 then :b\ngoto :a\n:b");
  ASSERT_EQ(b.interpreter.Start(path, "p.txt"), Key::none);
  b.folder.Write("p.txt", "Garbage");
  Key key = Key::none;
  while (key == Key::none && b.interpreter.Pending()) key = b.interpreter.Step();
  EXPECT_EQ(key, Key::none);
  EXPECT_NE(b.Store().find("     3.00"), std::string::npos);
}

TEST(RunLoop, CanBeStoppedBetweenStatements) {
  Bench b;
  std::string path = b.folder.Write("p.txt", ":a\ngoto :a");
  ASSERT_EQ(b.interpreter.Start(path, "p.txt"), Key::none);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(b.interpreter.Step(), Key::none);
  b.interpreter.Stop();
  EXPECT_FALSE(b.interpreter.Pending());
}

// What a statement costs the host, in bytes touched: the program read to
// find it (comments passed over included), its operands, a first jump's scan
// for its target, and the store it reads. The count only grows, run to run.
TEST(RunLoop, CountsTheBytesEachStatementTouches) {
  struct Case {
    const char* name;
    std::string program;  // its last statement is the one measured
    std::uint64_t atLeast, below;
  };
  const std::string big(200'000, 'v');
  const Case cases[] = {
      {"a cheap statement", "run 1", 5, 64},
      {"a long operand", "run " + std::string(200'000, '0') + "1", 200'000, 500'000},
      {"comments passed over", "' " + big + "\nrun 1", 200'000, 500'000},
      {"a first jump across the program", "goto :far\n' " + big + "\n:far", 200'000, 500'000},
      {"a lookup in a large store", "dim " + big + "\ndim a\nlet a = 1", 200'000, 1'000'000},
  };
  Bench b;
  std::uint64_t last = b.interpreter.BytesTouched();
  for (const Case& c : cases) {
    std::string path = b.folder.Write("cost.txt", c.program);
    ASSERT_EQ(b.interpreter.Start(path, "cost.txt"), Key::none) << c.name;
    EXPECT_GE(b.interpreter.BytesTouched(), last) << c.name;
    std::uint64_t before = 0, after = 0;
    for (;;) {
      std::uint64_t now = b.interpreter.BytesTouched();
      if (!b.interpreter.Pending()) break;
      before = now;
      ASSERT_EQ(b.interpreter.Step(), Key::none) << c.name;
      after = b.interpreter.BytesTouched();
    }
    std::uint64_t cost = after - before;
    EXPECT_GE(cost, c.atLeast) << c.name;
    EXPECT_LT(cost, c.below) << c.name;
    last = b.interpreter.BytesTouched();
  }
}

TEST(SingleStep, RunsTheDisplayAsOneStatement) {
  Bench b;
  EXPECT_EQ(b.Run("dim a\nlet a = 7"), Key::none);
  EXPECT_EQ(b.Single("point a a"), Key::none);  // the last run's variables
  EXPECT_EQ(b.Field(Field::x), "7.00");
  EXPECT_EQ(b.Single("let a = 1 + 2 ,point 0 0"), Key::none);  // commas do not separate here
  EXPECT_NE(b.Store().find("     3.00"), std::string::npos);
  EXPECT_EQ(b.Single("' not a comment"), Key::nocom);
  EXPECT_EQ(b.Single("goto :nowhere"), Key::none);  // no program: jumps do nothing
  EXPECT_EQ(b.Single("if 1 = 1 then :nowhere"), Key::none);
}

}  // namespace
}  // namespace pz
