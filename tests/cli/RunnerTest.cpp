// The pz-run contract: exit statuses, messages, output files, the private
// store and bad usage, through the real executable.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out, err;
};

// Runs pz-run with `args` (already quoted for the shell) and a temporary
// folder of its own, which must be empty again afterwards.
class PzRun : public testing::Test {
 protected:
  test::TempFolder work, tmp;

  Result Run(const std::string& args) {
    std::string command = "cd '" + work.Path() + "' && TMPDIR='" + tmp.Path() + "' '" PZ_RUN "' " + args +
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
  work.Write("bad.txt", "' comment\nrun 10\nlet q = 1\n");
  work.Write("loop.txt", ":a\ngoto :a\n");
  EXPECT_EQ(Run("ok.txt").status, 0);
  EXPECT_EQ(Run("end.txt").status, 0);
  Result bad = Run("bad.txt");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err,
            "bad.txt:3: 変数の使用時にでエラーが発生しました。次の原因が考えられます。\n"
            "  使用している変数が dim命令で定義されていない\n"
            "  コンマ（命令を区切るために必要）がないため、新たな変数と認識した\n"
            "      （コンマは注釈文を表す 'にも必要です）\n"
            "エラーが発生した命令は、命令表示部に表示されています。\n");
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(Run("--max-steps 1000 loop.txt").status, 3);
  Result missing = Run("none.txt");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "none.txt:0: プログラムファイルを開けませんでした。\nnone.txt\n");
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
  EXPECT_EQ(Run("--max-steps 0 three.txt").status, 3);
}

TEST_F(PzRun, WritesPngAndSvgOfTheDrawing) {
  work.Write("p.txt", "pen 1\nrot 90\nrun 700\n");
  ASSERT_EQ(Run("--png out.png --svg out.svg p.txt").status, 0);
  QImage image(QString::fromStdString(work.Path() + "/out.png"));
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
  for (const char* args : {"", "--bogus p.txt", "p.txt p.txt", "--png", "--max-steps x p.txt",
                           "--max-steps -1 p.txt", "--png /nonexistent/a.png p.txt", "--svg folder p.txt"}) {
    Result r = Run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << args << ": " << r.err;
    EXPECT_EQ(r.err.rfind("pz-run: ", 0), 0u) << r.err;
    EXPECT_TRUE(r.err.ends_with("\nTry 'pz-run --help' for more information.\n")) << r.err;
  }
  EXPECT_FALSE(fs::exists(work.Path() + "/folder/p.txt"));
}

TEST_F(PzRun, AnInterruptStopsTheRunAndRemovesTheStore) {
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
  for (const char* m : {"display", "x", "y", "r", "pen", "key", "message", "steps", "line", "lines", "store"})
    EXPECT_TRUE(j.contains(m)) << m;
  EXPECT_EQ(j["store"], "\"a\",\"     2.50\"\r\n");
  EXPECT_EQ(j["lines"], nlohmann::json::parse("[[0, 0, 0, 2.5]]"));
  EXPECT_EQ(j["steps"], 4);
  EXPECT_EQ(j["line"], 4);
}

}  // namespace
}  // namespace pz
