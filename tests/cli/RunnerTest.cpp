// The pz-run contract: exit statuses, messages, output files, the private
// store and bad usage, through the real executable.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "base/Key.h"
#include "support/TestSupport.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

// Runs pz-run through the shell on small programs and compares its exit status, its two output
// streams and the files it leaves with what is expected. The fixture's Run does this for most
// tests: it works in one temporary folder, points TMPDIR at a second, and checks after each run
// that the second is empty. The statuses seen here are 0 for a run that ended well, 1 for a failed
// one, 2 for bad usage and 3 for a stopped one. The interrupt test builds its own command, since
// Run returns only when the process has ended.
struct Result {
  int status = -1;
  std::string out, err;
};

// Runs pz-run with `args` (already quoted for the shell) and a temporary
// folder of its own, which must be empty again afterwards.
class PzRun : public testing::Test {
 protected:
  // The programs and outputs live in work, apart from tmp, so that anything found in tmp
  // afterwards can only come from pz-run.
  test::TempFolder work, tmp;

  // Each call overwrites out.txt and err.txt in the work folder, so their text is read into the
  // result before the next run. The setting in env comes before TMPDIR and picks the language of
  // the messages; the default gives English. The value of std::system is a wait status, not an
  // exit status, and must be unpacked; a shell that did not exit normally gives -1.
  Result Run(const std::string& args, const std::string& env = "LC_ALL=C") {
    std::string command = "cd '" + work.Path() + "' && env " + env + " TMPDIR='" + tmp.Path() + "' '" PZ_RUN "' " + args +
                          " >out.txt 2>err.txt";
    int raw = std::system(command.c_str());
    Result r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, work.Read("out.txt"), work.Read("err.txt")};
    EXPECT_TRUE(fs::is_empty(tmp.Path())) << "the private store was left behind";
    return r;
  }
};

TEST_F(PzRun, ExitStatusTellsHowTheRunEnded) {
  work.Write("ok.txt", "pen 1\nrun 10\n");
  work.Write("end.txt", "end\nrun 10\n");
  // The failing statement stands on the third line and the comment counts as a line, hence
  // "bad.txt:3".
  work.Write("bad.txt", "' comment\nrun 10\nlet q = 1\n");
  work.Write("loop.txt", ":a\ngoto :a\n");
  EXPECT_EQ(Run("ok.txt").status, 0);
  EXPECT_EQ(Run("end.txt").status, 0);
  Result bad = Run("bad.txt", "LC_ALL=ja_JP.UTF-8");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "bad.txt:3: 変数が定義されていません\n  let q = 1\n");
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(Run("--max-steps 1000 loop.txt").status, 3);
  Result missing = Run("none.txt", "LC_ALL=ja_JP.UTF-8");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "none.txt: プログラムファイルを開けませんでした\n");
}

// Standard error teaches: for each key of failure "FILE:LINE: " and the key's
// short text in the user's language, the statement, the hint; every warning
// as "FILE:LINE: 注意: TEXT", for a run that failed or not. The window's long
// message, which points at its command display, stays in the JSON.
TEST_F(PzRun, StandardErrorTellsTheShortTextStatementHintAndWarnings) {
  // The column rest is only the start of what follows the short text, so a hint or a warning may
  // come after it. A null program means that no file exists; the message then has no line number.
  // In the syntax case the blank at the end of the statement is gone from the report. In the
  // overflow case 999999.99 + 1 leaves the range of a variable. The nolabel case shows that labels
  // differ by case.
  struct Case { Key key; const char* program; const char* where; const char* rest; } cases[] = {
      {Key::nocom, "Run 10\n", "p.txt:1: ", "  Run 10\n  ヒント: "},
      {Key::nodim, "run q\n", "p.txt:1: ", "  run q\n"},
      {Key::syntax, "dim a\nlet a = \n", "p.txt:2: ", "  let a =\n"},
      {Key::dimsamename, "dim x\ndim x\n", "p.txt:2: ", "  dim x\n"},
      {Key::dimsamemeirei, "dim run\n", "p.txt:1: ", "  dim run\n"},
      {Key::dimbadname, "dim a\"b\n", "p.txt:1: ", "  dim a\"b\n"},
      {Key::zerodiv, "dim x\nlet x = 1 / 0\n", "p.txt:2: ", "  let x = 1 / 0\n"},
      {Key::overflow, "dim b\nlet b = 999999.99\nlet b = ++1\n", "p.txt:3: ", "  let b = ++1\n"},
      {Key::nolabel, ":top\ngoto :Top\n", "p.txt:2: ", "  goto :Top\n"},
      {Key::nofile, nullptr, "p.txt: ", ""},
  };
  for (const Case& c : cases) {
    // Without this, the case with no program would run the file of the case before it.
    fs::remove(work.Path() + "/p.txt");
    if (c.program != nullptr) work.Write("p.txt", c.program);
    for (auto [env, language] : {std::pair{"LC_ALL=C", Language::english}, std::pair{"LC_ALL=ja_JP.UTF-8", Language::japanese}}) {
      Result r = Run("--json p.txt", env);
      EXPECT_EQ(r.status, 1) << c.where;
      // For the nodim case this is "p.txt:1: ", the short text in the language of the environment
      // and a line break; the statement must follow directly.
      std::string first = c.where + std::string(KeyShortText(c.key, language)) + "\n";
      EXPECT_EQ(r.err.substr(0, first.size()), first) << r.err;
      EXPECT_EQ(r.err.substr(first.size(), std::string(c.rest).size()), c.rest) << r.err;
      EXPECT_EQ(r.err.find("命令表示部"), std::string::npos) << r.err;
      // The message in the JSON is the same under both environments; only standard error follows
      // the user's language.
      EXPECT_EQ(nlohmann::json::parse(r.out)["message"], KeyMessage(c.key, "p.txt"));
    }
  }
  // Warnings of a run that ended well and of one that failed, after its message.
  work.Write("w.txt", "dim a\nif a < 3 then :x\n");
  Result quiet = Run("w.txt");
  EXPECT_EQ(quiet.status, 0);
  nlohmann::json warnings = nlohmann::json::parse(Run("--json w.txt").out)["warnings"];
  // The expected lines are built from the warnings in the JSON, so the test holds the two outputs
  // to each other and not to a fixed wording.
  std::string told;
  for (const auto& w : warnings) told += "w.txt:" + std::to_string(w["line"].get<int>()) + ": 注意: " + w["text"].get<std::string>() + "\n";
  EXPECT_FALSE(warnings.empty());
  EXPECT_EQ(quiet.err, told);
  // The first two lines are unchanged, so the same warnings are due and the text in told serves
  // again.
  work.Write("w.txt", "dim a\nif a < 3 then :x\nrun q\n");
  Result failed = Run("w.txt");
  // The whole of standard error is compared here: message, statement, then the warnings, with
  // nothing between or after.
  EXPECT_EQ(failed.err, "w.txt:3: " + std::string(KeyShortText(Key::nodim, Language::english)) + "\n  run q\n" + told);
}

TEST_F(PzRun, MaxStepsCountsDispatchedStatements) {
  work.Write("three.txt", "run 1\n' note\nrun 2\nrun 3\n' trailing comment\n");
  Result exact = Run("--json --max-steps 3 three.txt");
  EXPECT_EQ(exact.status, 0);  // no fourth statement would follow
  Result cut = Run("--json --max-steps 2 three.txt");
  EXPECT_EQ(cut.status, 3);
  nlohmann::json j = nlohmann::json::parse(cut.out);
  EXPECT_EQ(j["key"], "stopped");
  EXPECT_EQ(j["steps"], 2);
  EXPECT_EQ(j["line"], 3);
  EXPECT_EQ(j["display"], "run 2");
  EXPECT_EQ(j["message"], "");
  // A limit of 0 is valid and stops the run before its first statement.
  EXPECT_EQ(Run("--max-steps 0 three.txt").status, 3);
}

TEST_F(PzRun, WritesPngAndSvgOfTheDrawing) {
  // A turn of 90 makes the line go along x: the SVG has it from 0 to 700 in drawing units.
  work.Write("p.txt", "pen 1\nrot 90\nrun 700\n");
  ASSERT_EQ(Run("--png out.png --svg out.svg p.txt").status, 0);
  QImage image(QString::fromStdString(work.Path() + "/out.png"));
  // The origin lies at the middle of the image: 429 / 2 gives 214 and 197 / 2 gives 98. The line
  // covers that pixel and the one 50 to its right, while the pixel just below the origin stays
  // white, so the line has not spread downwards.
  ASSERT_EQ(image.size(), QSize(429, 197));
  EXPECT_EQ(image.pixel(214, 98), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(264, 98), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(214, 99), qRgb(255, 255, 255));
  std::string svg = work.Read("out.svg");
  EXPECT_NE(svg.find("<line x1=\"0\" y1=\"0\" x2=\"700\""), std::string::npos) << svg;
}

TEST_F(PzRun, BadUsageIsOneLineAndWhereToReadMore) {
  work.Write("p.txt", "run 1\n");
  fs::create_directory(work.Path() + "/folder");
  // Besides malformed options these are a missing program, two programs, an output in a folder
  // that does not exist and an output that is itself a folder. All are told as bad usage, with
  // status 2, and not as failed writes.
  for (const char* args : {"", "--bogus p.txt", "p.txt p.txt", "--png", "--max-steps x p.txt",
                           "--max-steps -1 p.txt", "--png /nonexistent/a.png p.txt", "--svg folder p.txt"}) {
    Result r = Run(args);
    EXPECT_EQ(r.status, 2) << args;
    // Two line breaks: one ends the message, the other the pointer to the help.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << args << ": " << r.err;
    EXPECT_EQ(r.err.rfind("pz-run: ", 0), 0u) << r.err;
    EXPECT_TRUE(r.err.ends_with("\nTry 'pz-run --help' for more information.\n")) << r.err;
  }
  EXPECT_FALSE(fs::exists(work.Path() + "/folder/p.txt"));
}

TEST_F(PzRun, AnInterruptStopsTheRunAndRemovesTheStore) {
  // The program never ends by itself, so a status of 3 can only come from the signal. The wait for
  // the store lasts at most 100 times 0.05 seconds; a signal sent earlier could arrive before
  // there is anything to remove. The parentheses keep the start, the kill and the wait in one
  // shell, whose own status is then that of pz-run.
  work.Write("loop.txt", "dim n\n:a\nlet n = n + 1\ngoto :a\n");
  // Starts the run in the background and interrupts it once the store exists.
  std::string command = "cd '" + work.Path() + "' && export TMPDIR='" + tmp.Path() + "' && ('" PZ_RUN
                        "' --json loop.txt >out.txt 2>err.txt & pid=$!; "
                        "for i in $(seq 100); do ls \"$TMPDIR\"/*/PzTemp.txt >/dev/null 2>&1 && break; sleep 0.05; done; "
                        "kill -TERM $pid; wait $pid)";
  int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 3);
  EXPECT_EQ(nlohmann::json::parse(work.Read("out.txt"))["key"], "stopped");
  EXPECT_TRUE(fs::is_empty(tmp.Path()));
}

TEST_F(PzRun, JsonHasEveryMember) {
  work.Write("p.txt", "dim a\nlet a = 2.5\npen 1\nrun a\n");
  Result r = Run("--json p.txt");
  ASSERT_EQ(r.status, 0);
  nlohmann::json j = nlohmann::json::parse(r.out);
  // Asks with contains, since the index operator on a json object that is not const would add a
  // missing member as null.
  for (const char* m : {"display", "x", "y", "r", "pen", "key", "message", "steps", "line", "lines", "store"})
    EXPECT_TRUE(j.contains(m)) << m;
  // The store holds a line for the variable: its name and its value, both in quotes, the value
  // with two decimals and padded to nine characters, ended by CR LF.
  EXPECT_EQ(j["store"], "\"a\",\"     2.50\"\r\n");
  // A line is its start and its end, x before y. Without a turn the pen moves along y, so "run a"
  // with a at 2.5 ends at 0, 2.5.
  EXPECT_EQ(j["lines"], nlohmann::json::parse("[[0, 0, 0, 2.5]]"));
  // All four statements count as steps, the declaration and the pen change included.
  EXPECT_EQ(j["steps"], 4);
  EXPECT_EQ(j["line"], 4);
}

}  // namespace
}  // namespace pz
