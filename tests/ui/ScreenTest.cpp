// On a real X server only: the copied drawing read back by another client
// of the clipboard, and the real program started, run with F5 and looked at
// on the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include "ui/UiSupport.h"

namespace pz::test {
namespace {

constexpr const char* kReaderOutput = "PZ_CLIPBOARD_OUTPUT";

bool onX() { return QGuiApplication::platformName() == "xcb"; }

// Started as a process of its own by the test below: saves the clipboard's
// image where the variable names, as any other program reading it would.
TEST(ClipboardReader, DISABLED_SaveClipboardImage) {
  QString out = qEnvironmentVariable(kReaderOutput);
  ASSERT_FALSE(out.isEmpty());
  QImage image;
  WaitFor([&] {
    image = QGuiApplication::clipboard()->image();
    return !image.isNull();
  }, 5000);
  ASSERT_TRUE(image.save(out, "PNG"));
}

TEST(RealScreen, CopiedDrawingReadsBackInAnotherProgram) {
  if (!onX()) GTEST_SKIP() << "needs an X server";
  TestWindow w;
  std::string program = "pen 1\nrot 60\nrun 1200\nrot 90\nrun 800\n";
  w.RunToEnd(w.Program("p.txt", program));
  w.Controls().mnPicCopy->trigger();

  TempFolder out;
  QString saved = QString::fromStdString(out.Path() + "/clip.png");
  QProcess reader;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kReaderOutput, saved);
  reader.setProcessEnvironment(environment);
  reader.start(QCoreApplication::applicationFilePath(),
               {"--gtest_also_run_disabled_tests", "--gtest_filter=ClipboardReader.*"});
  ASSERT_TRUE(WaitFor([&] { return reader.state() == QProcess::NotRunning; }, 20000));
  ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardOutput().toStdString();
  QImage read(saved);
  EXPECT_EQ(read.size(), QSize(429, 197));
  EXPECT_TRUE(SamePixels(read, HeadlessDrawing(program)));
  EXPECT_TRUE(SamePixels(read, w.Form().Session().Image()));
}

// The real program, started with a program file, runs it on F5; the drawing
// area on the screen shows what a headless run draws.
TEST(RealScreen, ProgramWindowDrawsOnTheScreen) {
  if (!onX()) GTEST_SKIP() << "needs an X server";
  QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (xdotool.isEmpty()) GTEST_SKIP() << "needs xdotool";
  TempFolder folder;
  std::string program = "pen 1\npoint -2500 -1200\nrun 2200\nrot 90\nrun 4800\nrot 135\nrun 3000\n";
  QString path = QString::fromStdString(folder.Write("screen.txt", program));

  QProcess pz;
  pz.start(PZ_BINARY, {path});
  ASSERT_TRUE(pz.waitForStarted());
  std::optional<QString> found =
      RunTool(xdotool, {"search", "--sync", "--onlyvisible", "--pid", QString::number(pz.processId())});
  ASSERT_TRUE(found && !found->isEmpty());
  WId window = found->split('\n').first().toULongLong();
  RunTool(xdotool, {"windowfocus", "--sync", QString::number(window)});
  RunTool(xdotool, {"key", "--clearmodifiers", "F5"});

  QImage expected = HeadlessDrawing(program);
  QImage area;
  bool shown = WaitFor([&] {
    area = QGuiApplication::primaryScreen()->grabWindow(window).toImage().copy(10, 10, 429, 197);
    return SamePixels(area, expected);
  });
  QGuiApplication::primaryScreen()->grabWindow(0).save(PZ_TEST_OUTPUT "/pz-screen.png");
  EXPECT_TRUE(shown);
  EXPECT_FALSE(AllWhite(area));

  RunTool(xdotool, {"key", "--clearmodifiers", "alt+x"});
  bool ended = WaitFor([&] { return pz.state() == QProcess::NotRunning; });
  if (!ended) pz.kill();
  EXPECT_TRUE(ended);
  pz.waitForFinished();
  EXPECT_EQ(pz.exitCode(), 0);
}

}  // namespace
}  // namespace pz::test
