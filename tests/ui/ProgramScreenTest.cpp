// On a real X server only: the real program's program window driven with the
// keyboard as a user drives it (F2, typing, Ctrl+S), its text kept in a
// recovery copy when a signal ends the program, and offered the next time;
// and the help page's pictures of it (make screenshot).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "ui/programwindow/RecoveryCopy.h"
#include "ui/UiSupport.h"

namespace pz::test {
namespace {

std::string contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
}

TEST(RealProgramWindow, KeyboardEditsSavesAndRecoversAfterASignal) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
  if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "needs xdotool";
  TempFolder home, folder;
  QString path = QString::fromStdString(folder.Write("mine.txt", "run 1\n"));
  QString programTitle = QString::fromUtf8("プログラム - ") + path;
  {
    RealProgram pz(path, &home);
    ASSERT_FALSE(pz.Activate(QString::fromUtf8("ＰＺ")).isEmpty());
    pz.Keys("F2");
    QString window = pz.Activate(QString::fromUtf8("プログラム"));
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(pz.Title(window), programTitle);
    pz.Keys("ctrl+a");
    for (const char* line : {"pen 1", "run 200"}) {
      pz.Type(line);
      pz.Keys("Return");
    }
    EXPECT_TRUE(WaitFor([&] { return pz.Title(window) == "*" + programTitle; }));
    pz.Keys("ctrl+s");
    EXPECT_TRUE(WaitFor([&] { return contents(path) == "pen 1\nrun 200\n"; })) << contents(path);
    EXPECT_TRUE(WaitFor([&] { return pz.Title(window) == programTitle; }));

    pz.Type("rot 45");
    EXPECT_TRUE(WaitFor([&] { return pz.Title(window) == "*" + programTitle; }));
    pz.Process().terminate();
    EXPECT_TRUE(pz.Ended());
  }
  QString recovery = QString::fromStdString(home.Path()) + "/data/pz/recovery";
  QString copy = QString::fromStdString(RecoveryCopyPath(recovery, path.toStdString()));
  EXPECT_EQ(contents(copy), "pen 1\nrun 200\nrot 45");
  EXPECT_EQ(contents(path), "pen 1\nrun 200\n");

  RealProgram again(path, &home);
  ASSERT_FALSE(again.Activate(QString::fromUtf8("ＰＺ")).isEmpty());
  again.Keys("F2");
  ASSERT_FALSE(again.Activate("^PZ$").isEmpty()) << "the recovery copy is offered";
  again.Keys("Return");
  QString window = again.Activate(QString::fromUtf8("プログラム"));
  EXPECT_TRUE(WaitFor([&] { return again.Title(window) == "*" + programTitle; }));
  again.Keys("ctrl+s");
  EXPECT_TRUE(WaitFor([&] { return contents(path) == "pen 1\nrun 200\nrot 45"; })) << contents(path);
  EXPECT_FALSE(QFile::exists(copy));
  ASSERT_FALSE(again.Activate(QString::fromUtf8("ＰＺ")).isEmpty());
  again.Keys("alt+x");
  EXPECT_TRUE(again.Ended());
}

// The picture of the help page and the README: the main window and the
// program window beside it, a program held after some statements with F10.
TEST(Screenshot, DISABLED_ProgramWindow) {
  QString out = qEnvironmentVariable("PZ_PROGRAM_SCREENSHOT");
  ASSERT_TRUE(QGuiApplication::platformName() == "xcb" && !out.isEmpty() &&
              !QStandardPaths::findExecutable("xdotool").isEmpty())
      << "needs X, xdotool and PZ_PROGRAM_SCREENSHOT";
  TempFolder home, folder;
  folder.Write("star.txt",
               "' 星を描く（5 回くり返す）\n"
               "dim n\nlet n = 0\npen 1, point -900 -300\n"
               ":top\nrun 2000, rot ++144\nlet n = ++1\nif n = 5 then :done\ngoto :top\n"
               ":done\nend\n");
  RealProgram pz("star.txt", &home, QString::fromStdString(folder.Path()));
  QString main = pz.Activate(QString::fromUtf8("ＰＺ"));
  ASSERT_FALSE(main.isEmpty());
  constexpr int kGap = 12, kProgramWidth = 560, kHeight = 376;
  pz.Move(main, 0, 0);
  pz.Keys("F2");
  QString program = pz.Activate(QString::fromUtf8("プログラム"));
  ASSERT_FALSE(program.isEmpty());
  pz.Move(program, 451 + kGap, 0);
  pz.Resize(program, kProgramWidth, kHeight);
  pz.Activate(QString::fromUtf8("プログラム"));
  pz.Keys("F10 F10 F10 F10 F10 F10 F10 F10 F10 F10 F10 F10 F10 F10");
  QTest::qWait(800);  // the last repaint of both windows
  QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 451 + kGap + kProgramWidth, kHeight).toImage();
  ASSERT_TRUE(shot.save(out, "PNG"));
  pz.Keys("Escape");
  pz.Activate(QString::fromUtf8("ＰＺ"));
  pz.Keys("alt+x");
  EXPECT_TRUE(pz.Ended());
}

// The help page's picture of a first mistake: the program window alone
// after F5 stopped at a slip and Enter closed the box, with the tool bar,
// the slip's wavy underline and its hint in the hint area, and a warning's
// dotted underline further down.
TEST(Screenshot, DISABLED_ProgramWindowHint) {
  QString out = qEnvironmentVariable("PZ_HINT_SCREENSHOT");
  ASSERT_TRUE(QGuiApplication::platformName() == "xcb" && !out.isEmpty() &&
              !QStandardPaths::findExecutable("xdotool").isEmpty())
      << "needs X, xdotool and PZ_HINT_SCREENSHOT";
  TempFolder home, folder;
  folder.Write("square.txt",
               "' 正方形を描く\n"
               "dim n\npen 1\n"
               ":top\nrun 100 ' 前へ\nrot 90\nlet n = n + 1\nif n < 4 then :top\n");
  RealProgram pz("square.txt", &home, QString::fromStdString(folder.Path()));
  QString main = pz.Activate(QString::fromUtf8("ＰＺ"));
  ASSERT_FALSE(main.isEmpty());
  constexpr int kWidth = 560, kHeight = 400;
  pz.Move(main, kWidth + 12, 0);
  pz.Keys("F2");
  QString program = pz.Activate(QString::fromUtf8("プログラム"));
  ASSERT_FALSE(program.isEmpty());
  pz.Move(program, 0, 0);
  pz.Resize(program, kWidth, kHeight);
  pz.Activate(QString::fromUtf8("プログラム"));
  pz.Keys("F5");
  ASSERT_FALSE(pz.Activate("^PZ$").isEmpty()) << "the failure's box";
  pz.Keys("Return");
  QTest::qWait(800);  // the focus back in the program window, the hint area's layout, the last repaint
  QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, kWidth, kHeight).toImage();
  ASSERT_TRUE(shot.save(out, "PNG"));
  pz.Activate(QString::fromUtf8("ＰＺ"));
  pz.Keys("alt+x");
  EXPECT_TRUE(pz.Ended());
}

}  // namespace
}  // namespace pz::test
