// pz-run's outputs under faults, through the real executable: a full disk,
// /dev/full, the program file named as output, links, FIFOs, a closed pipe,
// names that are not UTF-8, and memory that runs out. Whatever happens,
// nothing is left in the temporary folder.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "base/Key.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string err;
};

class OutputFaults : public testing::Test {
 protected:
  test::TempFolder work, tmp;

  void SetUp() override {
    work.Write("ok.txt", "pen 1\nrot 90\nrun 700\n");
    work.Write("bad.txt", "pen 1\nrun 100\nlet q = 1\n");
    std::string many = "pen 1\n";
    for (int i = 0; i < 10000; ++i) many += "run 10\nrot ++1\n";
    work.Write("many.txt", many);
  }

  // Runs `shell` with bash in the work folder, PZ standing for pz-run; its
  // standard error is kept. The private folder must be gone afterwards.
  Outcome Shell(const std::string& shell) {
    work.Write("script.sh", "export TMPDIR='" + tmp.Path() + "' PZ='" PZ_RUN "'\n(" + shell + ") 2>err.txt\n");
    std::string command = "cd '" + work.Path() + "' && bash script.sh";
    int raw = std::system(command.c_str());
    Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, work.Read("err.txt")};
    EXPECT_TRUE(fs::is_empty(tmp.Path())) << shell << ": left in TMPDIR";
    return o;
  }
  Outcome Run(const std::string& args) { return Shell("\"$PZ\" " + args + " >out.txt"); }

  static int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

// An output that cannot be written is status 4 and one line naming it and
// why, whatever the run's own outcome; a failed run adds its own message.
TEST_F(OutputFaults, AnOutputThatCannotBeWrittenIsStatusFour) {
  struct Case {
    std::string shell;
    std::string message;
    bool runFailed;
  } cases[] = {
      {"\"$PZ\" --png /dev/full ok.txt", "pz-run: cannot write /dev/full: No space left on device\n", false},
      {"\"$PZ\" --svg /dev/full ok.txt", "pz-run: cannot write /dev/full: No space left on device\n", false},
      {"\"$PZ\" --json ok.txt >/dev/full", "pz-run: cannot write standard output: No space left on device\n", false},
      {"\"$PZ\" --json many.txt >/dev/full", "pz-run: cannot write standard output: No space left on device\n", false},
      {"\"$PZ\" --json bad.txt >/dev/full", "pz-run: cannot write standard output: No space left on device\n", true},
      {"\"$PZ\" --png /dev/full --svg out.svg bad.txt", "pz-run: cannot write /dev/full: No space left on device\n",
       true},
  };
  for (const Case& c : cases) {
    Outcome o = Shell(c.shell);
    EXPECT_EQ(o.status, 4) << c.shell << ": " << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << c.shell << ": " << o.err;
    EXPECT_EQ(o.err.find("bad.txt:3: ") != std::string::npos, c.runFailed) << c.shell << ": " << o.err;
  }
  EXPECT_NE(work.Read("out.svg").find("<line"), std::string::npos);  // the output that could be written was
}

// On a full disk the old file stays as it was and no temporary file is left
// beside it.
TEST_F(OutputFaults, AFullDiskLeavesTheOldFile) {
  test::SmallDisk disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "a full disk needs root to mount a tmpfs";
  ASSERT_EQ(Run("--png '" + disk.Path() + "/d.png' --svg '" + disk.Path() + "/d.svg' ok.txt").status, 0);
  std::string png = test::ReadFile(disk.Path() + "/d.png");
  std::string svg = test::ReadFile(disk.Path() + "/d.svg");
  Shell("cat /dev/zero > '" + disk.Path() + "/filler' 2>/dev/null; true");
  Outcome o = Run("--png '" + disk.Path() + "/d.png' --svg '" + disk.Path() + "/d.svg' many.txt");
  EXPECT_EQ(o.status, 4) << o.err;
  EXPECT_EQ(count(o.err, "No space left on device"), 2) << o.err;
  EXPECT_EQ(test::ReadFile(disk.Path() + "/d.png"), png);
  EXPECT_EQ(test::ReadFile(disk.Path() + "/d.svg"), svg);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(disk.Path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"d.png", "d.svg", "filler"}));
}

// The lines wait in a file of the private folder: when that folder's disk
// fills up, the outputs that need them fail, and the folder still goes.
TEST_F(OutputFaults, AFullTemporaryDiskFailsTheLineOutputs) {
  test::SmallDisk disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "a full disk needs root to mount a tmpfs";
  std::string command = "TMPDIR='" + disk.Path() + "' \"$PZ\" --json --svg out.svg --png out.png many.txt >out.txt";
  Outcome o = Shell(command);
  EXPECT_EQ(o.status, 4) << o.err;
  std::string why = ": cannot keep the drawing's lines in " + disk.Path() + "/pz-run-";
  EXPECT_NE(o.err.find("pz-run: cannot write out.svg" + why), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("pz-run: cannot write standard output" + why), std::string::npos) << o.err;
  EXPECT_EQ(count(o.err, "/PzLines.bin: No space left on device\n"), 2) << o.err;
  EXPECT_EQ(work.Read("out.txt"), "");  // no JSON with lines missing
  EXPECT_FALSE(fs::exists(work.Path() + "/out.svg"));
  EXPECT_TRUE(fs::exists(work.Path() + "/out.png"));
  EXPECT_TRUE(fs::is_empty(disk.Path()));
}

// The program file named as an output, by any name, is refused before the
// run, and the program stays as it was.
TEST_F(OutputFaults, TheProgramFileIsNeverAnOutput) {
  fs::create_symlink("ok.txt", work.Path() + "/link.png");
  for (const char* args : {"--png ok.txt ok.txt", "--svg ./ok.txt ok.txt", "--png link.png ok.txt",
                           "--json --svg out.svg --png ../$(basename $PWD)/ok.txt ok.txt"}) {
    Outcome o = Run(args);
    EXPECT_EQ(o.status, 2) << args;
    EXPECT_EQ(count(o.err, "\n"), 1) << args << ": " << o.err;
    EXPECT_NE(o.err.find("is the program file itself"), std::string::npos) << o.err;
    EXPECT_EQ(work.Read("out.txt"), "") << args;
  }
  EXPECT_EQ(work.Read("ok.txt"), "pen 1\nrot 90\nrun 700\n");
  EXPECT_FALSE(fs::exists(work.Path() + "/out.svg"));
}

// A link leads to the file the user named, which is replaced; a FIFO is
// written to whoever reads it; a name is bytes, not UTF-8.
TEST_F(OutputFaults, OutputsGoWhereTheUserNamed) {
  ASSERT_EQ(Run("--svg plain.svg ok.txt").status, 0);
  std::string svg = work.Read("plain.svg");
  fs::create_directory(work.Path() + "/real");
  work.Write("real/d.svg", "old");
  fs::create_symlink("real/d.svg", work.Path() + "/link.svg");
  EXPECT_EQ(Run("--svg link.svg ok.txt").status, 0);
  EXPECT_EQ(work.Read("real/d.svg"), svg);
  EXPECT_TRUE(fs::is_symlink(work.Path() + "/link.svg"));

  ASSERT_EQ(::mkfifo((work.Path() + "/fifo").c_str(), 0600), 0);
  EXPECT_EQ(Shell("cat fifo > from-fifo.svg & \"$PZ\" --svg fifo ok.txt; s=$?; wait; exit $s").status, 0);
  EXPECT_EQ(work.Read("from-fifo.svg"), svg);
  EXPECT_EQ(Shell("\"$PZ\" --svg /dev/stdout ok.txt | cat > piped.svg").status, 0);
  EXPECT_EQ(work.Read("piped.svg"), svg);

  EXPECT_EQ(Run("--png $'out\\xff.png' --svg $'\\x83\\x65\\x83\\x58.svg' ok.txt").status, 0);
  EXPECT_TRUE(fs::exists(work.Path() + "/out\xff.png"));
  EXPECT_EQ(work.Read("\x83\x65\x83\x58.svg"), svg);
  EXPECT_FALSE(fs::exists(work.Path() + "/out\xEF\xBF\xBD.png"));
}

// A reader that goes away: pz-run removes its folder and dies of SIGPIPE,
// as a writer to a closed pipe does, whichever output met the pipe.
TEST_F(OutputFaults, AClosedPipeEndsTheRunnerBySigpipe) {
  for (const char* args : {"--json many.txt", "--svg /dev/stdout many.txt", "--json --svg /dev/stdout many.txt"}) {
    Outcome o = Shell(std::string("\"$PZ\" ") + args + " | head -c 10 >/dev/null; exit ${PIPESTATUS[0]}");
    EXPECT_EQ(o.status, 128 + SIGPIPE) << args << ": " << o.err;
    EXPECT_EQ(o.err, "") << args;
  }
}

// A second stop while millions of lines are being written gives the outputs
// up at once: status 4, each output named, no SVG left behind.
TEST_F(OutputFaults, ASecondStopGivesTheOutputsUp) {
  work.Write("endless.txt", "pen 1\n:top\nrun 1\nrot ++1\ngoto :top\n");
  Outcome o = Shell(
      "\"$PZ\" --svg out.svg --json endless.txt >out.txt & pid=$!; "
      "for i in $(seq 400); do [ \"$(stat -c %s \"$TMPDIR\"/*/PzLines.bin 2>/dev/null)\" -gt 32000000 ] 2>/dev/null && break; "
      "sleep 0.05; done; kill -TERM $pid; sleep 0.05; kill -TERM $pid; wait $pid");
  EXPECT_EQ(o.status, 4) << o.err;
  EXPECT_EQ(count(o.err, "\n"), 2) << o.err;
  EXPECT_NE(o.err.find("out.svg"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("standard output"), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(work.Path() + "/out.svg"));
}

// Every signal that stops a run: status 3, the JSON of the stopped run,
// nothing left in TMPDIR.
TEST_F(OutputFaults, EveryStoppingSignalEndsTheRunAndLeavesNothing) {
  work.Write("endless.txt", "dim n\npen 1\n:top\nlet n = n + 1\nrun 1\nrot ++1\ngoto :top\n");
  for (const char* signal : {"INT", "TERM", "HUP", "QUIT", "USR1", "USR2", "ALRM", "XCPU"}) {
    Outcome o = Shell(
        "\"$PZ\" --json --svg out.svg endless.txt >out.txt & pid=$!; "
        "for i in $(seq 200); do ls \"$TMPDIR\"/*/PzTemp.txt >/dev/null 2>&1 && break; sleep 0.02; done; "
        "sleep 0.1; kill -" + std::string(signal) + " $pid; wait $pid");
    EXPECT_EQ(o.status, 3) << signal << ": " << o.err;
    EXPECT_EQ(nlohmann::json::parse(work.Read("out.txt"), nullptr, false).value("key", ""), "stopped") << signal;
  }
}

// A file grown past the size limit gives no signal that ends pz-run: its
// write fails (EFBIG), an output that could not be written.
TEST_F(OutputFaults, AFileSizeLimitFailsTheOutput) {
  Outcome o = Shell("ulimit -f 200; \"$PZ\" --json many.txt >out.txt");
  EXPECT_EQ(o.status, 4) << o.err;
  EXPECT_EQ(o.err, "pz-run: cannot write standard output: File too large\n");
}

// A run killed where it cannot clean up (SIGKILL) leaves its private folder;
// the next run removes it, and never the folder of a run still going, nor
// one of the form that earlier versions made without a lock (pz-run.XXXXXX),
// whose owner may still run.
TEST_F(OutputFaults, TheFolderOfAKilledRunIsRemovedByTheNext) {
  work.Write("endless.txt", "dim n\n:top\nlet n = n + 1\ngoto :top\n");
  std::string waitForStore =
      "for i in $(seq 200); do ls \"$TMPDIR\"/pz-run-*/PzTemp.txt >/dev/null 2>&1 && break; sleep 0.02; done; ";
  Outcome o = Shell("mkdir \"$TMPDIR/pz-run.Old123\"; \"$PZ\" endless.txt & pid=$!; " + waitForStore +
                    "kill -KILL $pid; wait $pid; ls \"$TMPDIR\" | grep -q '^pz-run-' || exit 9; "
                    "\"$PZ\" endless.txt & live=$!; sleep 0.2; \"$PZ\" ok.txt || exit 8; "
                    "[ \"$(ls \"$TMPDIR\" | wc -l)\" = 2 ] || exit 7; [ -d \"$TMPDIR/pz-run.Old123\" ] || exit 6; "
                    "rmdir \"$TMPDIR/pz-run.Old123\"; kill -TERM $live; wait $live");
  EXPECT_EQ(o.status, 3) << o.err;
}

// pz-run started with its standard streams closed ends as usual: the line
// file never takes the place of standard error, whatever the run prints.
TEST_F(OutputFaults, ClosedStandardStreamsEndTheRunAsUsual) {
  Outcome o = Shell("timeout 10 \"$PZ\" --svg out.svg --json bad.txt <&- >&- 2>&-; echo $? >status.txt");
  EXPECT_EQ(work.Read("status.txt"), "1\n");
  EXPECT_NE(work.Read("out.svg").find("<line"), std::string::npos);
}

// A write that blocks (a FIFO without a reader, or whose reader does not
// read, for a file output or for standard output) ends at a signal: status
// 4, the output named, nothing left behind.
TEST_F(OutputFaults, ASignalEndsABlockedWrite) {
  struct Case {
    const char* reader;  // what holds the FIFO open, if anything
    const char* output;
    const char* named;
  } cases[] = {
      {"", "--svg fifo", "fifo"},
      {"(exec 3<fifo; sleep 20) & reader=$!; ", "--svg fifo", "fifo"},
      {"(exec 3<fifo; sleep 20) & reader=$!; ", "--json >fifo", "standard output"},
  };
  for (const Case& c : cases) {
    fs::remove(work.Path() + "/fifo");
    ASSERT_EQ(::mkfifo((work.Path() + "/fifo").c_str(), 0600), 0);
    Outcome o = Shell(std::string(c.reader) + "timeout -s KILL 20 \"$PZ\" " + c.output +
                      " many.txt & pid=$!; sleep 0.5; kill -TERM $pid; wait $pid; s=$?; "
                      "[ -n \"$reader\" ] && kill $reader; exit $s");
    EXPECT_EQ(o.status, 4) << c.reader << c.output << ": " << o.err;
    EXPECT_EQ(o.err, "pz-run: cannot write " + std::string(c.named) + ": Interrupted system call\n") << c.output;
  }
}

// Memory that runs out (a statement of 150 MB under a 256 MB address
// space) ends the run with nomem: its message, status 1, the JSON written,
// the private folder removed.
TEST_F(OutputFaults, MemoryThatRunsOutIsNomem) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
  work.Write("huge.txt", "run " + std::string(150'000'000, '9') + "\n");
  Outcome o = Shell("ulimit -v 262144; \"$PZ\" --json --svg huge.svg huge.txt >out.txt");
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_EQ(o.err.rfind("huge.txt:1: " + std::string(KeyShortText(Key::nomem, Language::english)) + "\n", 0), 0u)
      << o.err;
  nlohmann::json j = nlohmann::json::parse(work.Read("out.txt"));
  EXPECT_EQ(j["key"], "nomem");
  EXPECT_EQ(j["message"], "メモリが足りません。\rエラーが発生した命令は、命令表示部に表示されています。");
  EXPECT_NE(work.Read("huge.svg").find("</svg>"), std::string::npos);
}

// Past the lines that are kept (4,000,000), the line file grows no further:
// the SVG is not written (its old file stays) and the JSON goes without
// "lines", each said with the limit (status 4), while the run, the PNG and
// every other member go on.
TEST_F(OutputFaults, ADrawingPastTheKeptLinesWritesNoLines) {
  work.Write("endless.txt", "pen 1\n:top\nrun 1\nrot ++1\ngoto :top\n");
  work.Write("out.svg", "old");
  Outcome o = Run("--max-steps 12000030 --svg out.svg --png out.png --json endless.txt");
  EXPECT_EQ(o.status, 4) << o.err;
  std::string why = ": the drawing has more than 4000000 lines, the most that are kept\n";
  EXPECT_EQ(o.err, "pz-run: cannot write out.svg" + why + "pz-run: \"lines\" left out of the JSON" + why);
  EXPECT_EQ(work.Read("out.svg"), "old");
  EXPECT_TRUE(fs::exists(work.Path() + "/out.png"));
  nlohmann::json j = nlohmann::json::parse(work.Read("out.txt"));
  EXPECT_FALSE(j.contains("lines"));
  EXPECT_EQ(j["key"], "stopped");
  EXPECT_EQ(j["steps"], 12000030);
}

// The JSON of a statement as long as the whole program (100 MB) is written
// a piece at a time: it fits where the run alone fits, in twice the
// program's size and 50 MB.
TEST_F(OutputFaults, TheJsonOfAHugeStatementFitsBesideTheRun) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
  work.Write("huge.txt", "run " + std::string(100'000'000, '9') + "\n");
  Outcome o = Shell("ulimit -v 300000; \"$PZ\" --json huge.txt >out.txt");
  EXPECT_EQ(o.status, 1) << o.err;
  EXPECT_EQ(o.err.find("pz-run: "), std::string::npos) << o.err;
  std::string out = work.Read("out.txt");
  EXPECT_EQ(out.rfind("{\"display\":\"run 9999", 0), 0u);
  EXPECT_GT(out.size(), 100'000'000u);
  EXPECT_EQ(out.substr(out.size() - 2), "}\n");
}

// A long statement of characters of two and three bytes comes whole into
// the JSON, however its pieces fall.
TEST_F(OutputFaults, ALongStatementComesWholeIntoTheJson) {
  std::string statement;
  for (int i = 0; i < 40000; ++i) statement += i % 3 == 0 ? "\xC3\xA9" : "\xE3\x81\x82";
  work.Write("long.txt", statement + "\n");
  ASSERT_EQ(Run("--json long.txt").status, 1);
  EXPECT_EQ(nlohmann::json::parse(work.Read("out.txt"))["display"], statement);
}

// Lines beyond what a buffer holds come back whole and in order from the
// line file, the same in the JSON and in the SVG.
TEST_F(OutputFaults, EveryLineReachesTheJsonAndTheSvg) {
  ASSERT_EQ(Run("--json --svg many.svg many.txt").status, 0);
  nlohmann::json j = nlohmann::json::parse(work.Read("out.txt"));
  ASSERT_EQ(j["lines"].size(), 10000u);
  EXPECT_EQ(j["lines"][0], nlohmann::json::parse("[0.0, 0.0, 0.0, 10.0]"));
  EXPECT_EQ(count(work.Read("many.svg"), "<line "), 10000);
}

}  // namespace
}  // namespace pz
