// On a real X server only: the copied drawing read back by another client
// of the clipboard, and the real program started, run with F5, looked at on
// the screen and driven by the keys of its drawing area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "ui/UiSupport.h"

namespace pz::test {
namespace {

constexpr const char* kReaderOutput = "PZ_CLIPBOARD_OUTPUT";

bool onX() { return QGuiApplication::platformName() == "xcb"; }

// The real window's drawing area as the screen shows it.
QImage shownArea(RealProgram& pz) {
  return QGuiApplication::primaryScreen()->grabWindow(pz.Window()).toImage().copy(10, 10, 429, 197);
}

// Runs the real window's program with F5 and waits until its drawing area
// on the screen shows what a headless run of `program` draws; `area` is
// what it showed last.
bool drawsOnScreen(RealProgram& pz, const std::string& program, QImage* area = nullptr) {
  pz.Focus();
  pz.Keys("F5");
  QImage expected = HeadlessDrawing(program), shown;
  bool same = WaitFor([&] {
    shown = shownArea(pz);
    return SamePixels(shown, expected);
  });
  if (area != nullptr) *area = shown;
  return same;
}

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

  RealProgram pz(path);
  ASSERT_TRUE(pz.Found());
  QImage area;
  bool shown = drawsOnScreen(pz, program, &area);
  QGuiApplication::primaryScreen()->grabWindow(0).save(PZ_TEST_OUTPUT "/pz-screen.png");
  EXPECT_TRUE(shown);
  EXPECT_FALSE(AllWhite(area));

  pz.Keys("alt+x");
  EXPECT_TRUE(pz.Ended());
  EXPECT_EQ(pz.Process().exitCode(), 0);
}

// Ctrl+C puts the drawing on the clipboard for other programs; Shift+F10 and
// the Menu key open the popup at the drawing area's top-left corner; Ctrl+S
// opens the save dialog, in Japanese.
TEST(RealScreen, DrawingAreaKeysCopyOpenThePopupAndSave) {
  if (!onX()) GTEST_SKIP() << "needs an X server";
  QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (xdotool.isEmpty()) GTEST_SKIP() << "needs xdotool";
  TempFolder folder;
  std::string program = "pen 1\npoint -2000 -1000\nrot 60\nrun 3000\n";
  RealProgram pz(QString::fromStdString(folder.Write("keys.txt", program)));
  ASSERT_TRUE(pz.Found());
  ASSERT_TRUE(drawsOnScreen(pz, program));
  QImage expected = HeadlessDrawing(program);

  QGuiApplication::clipboard()->setText("not a drawing");
  pz.Keys("ctrl+c");
  EXPECT_TRUE(WaitFor([&] { return SamePixels(QGuiApplication::clipboard()->image(), expected); }));

  QPoint areaCorner = pz.Place(QString::number(pz.Window())) + QPoint(8, 8);
  for (const char* key : {"shift+F10", "Menu"}) {
    pz.Keys(key);
    QStringList popups;
    EXPECT_TRUE(WaitFor([&] { return (popups = pz.OtherWindows()).size() == 1; })) << key;
    if (popups.size() == 1) {
      EXPECT_EQ(pz.Place(popups[0]), areaCorner) << key;
    }
    pz.Keys("Escape");
    EXPECT_TRUE(WaitFor([&] { return pz.OtherWindows().isEmpty(); })) << key;
  }

  // The save dialog's title is Qt's own text: Japanese only when the program
  // loaded Qt's translation.
  pz.Keys("ctrl+s");
  std::optional<QString> dialog;
  EXPECT_TRUE(WaitFor([&] {
    dialog = pz.Tool({"search", "--onlyvisible", "--name", QString::fromUtf8("名前を付けて保存")});
    return dialog && !dialog->isEmpty();
  }));
  if (dialog && !dialog->isEmpty()) pz.Tool({"windowfocus", "--sync", dialog->split('\n').first()});
  pz.Keys("Escape");
  EXPECT_TRUE(WaitFor([&] { return pz.OtherWindows().isEmpty(); }));

  pz.Focus();  // without a window manager the focus stays where the dialog left it
  pz.Keys("alt+x");
  EXPECT_TRUE(WaitFor([&] { return pz.Process().state() == QProcess::NotRunning; }));
}

// A save into a FIFO whose reader does not read waits off the event loop:
// the real window still answers, and a signal ends it at once, long before
// the save's own limit, with nothing left beside the FIFO.
TEST(RealScreen, ASignalEndsTheWindowWhileASaveWaits) {
  if (!onX()) GTEST_SKIP() << "needs an X server";
  if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "needs xdotool";
  TempFolder folder;
  std::string program = "pen 1\nrun 400\n";
  std::string fifo = folder.Path() + "/stuck.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // never reads
  int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'x');
  while (::write(filler, block.data(), block.size()) > 0) {
  }  // the pipe is full: the save waits
  RealProgram pz(QString::fromStdString(folder.Write("p.txt", program)));
  ASSERT_TRUE(pz.Found());
  ASSERT_TRUE(drawsOnScreen(pz, program));
  pz.Keys("ctrl+s");
  std::optional<QString> dialog;
  ASSERT_TRUE(WaitFor([&] {
    dialog = pz.Tool({"search", "--onlyvisible", "--name", QString::fromUtf8("名前を付けて保存")});
    return dialog && !dialog->isEmpty();
  }));
  pz.Tool({"windowfocus", "--sync", dialog->split('\n').first()});
  pz.Type(QString::fromStdString(fifo));
  pz.Keys("Return");
  // The FIFO exists: Qt's dialog asks whether to replace it.
  QTest::qWait(500);
  if (!pz.OtherWindows().isEmpty()) pz.Keys("alt+y");
  EXPECT_TRUE(WaitFor([&] { return pz.OtherWindows().isEmpty(); }, 3000)) << "the dialog is still open: no save under way";
  QTest::qWait(1000);  // the save waits for the FIFO by now
  EXPECT_EQ(pz.Process().state(), QProcess::Running);
  QElapsedTimer clock;
  clock.start();
  ::kill(pid_t(pz.Process().processId()), SIGTERM);
  EXPECT_TRUE(WaitFor([&] { return pz.Process().state() == QProcess::NotRunning; }, 10000));
  EXPECT_LT(clock.elapsed(), 4000) << "the signal waited for the save";
  EXPECT_EQ(pz.Process().exitCode(), 0);
  ::close(filler);
  ::close(reader);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"p.txt", "stuck.png"}));
}

// Started by `make screenshot`, never by the suite: the real window after
// running the example demo1.txt with F5, saved where PZ_SCREENSHOT names.
TEST(Screenshot, DISABLED_WindowAfterDemo1) {
  QString out = qEnvironmentVariable("PZ_SCREENSHOT");
  QString xdotool = QStandardPaths::findExecutable("xdotool");
  ASSERT_TRUE(onX() && !out.isEmpty() && !xdotool.isEmpty()) << "needs X, xdotool and PZ_SCREENSHOT";
  QFile example(QFileInfo(PZ_BINARY).dir().filePath("demo1.txt"));
  ASSERT_TRUE(example.open(QIODevice::ReadOnly));
  QImage expected = HeadlessDrawing(example.readAll().toStdString());
  RealProgram pz("demo1.txt");
  ASSERT_TRUE(pz.Found());
  pz.Focus();
  pz.Keys("F5");
  QImage window;
  ASSERT_TRUE(WaitFor([&] {
    window = QGuiApplication::primaryScreen()->grabWindow(pz.Window()).toImage();
    return SamePixels(window.copy(10, 10, 429, 197), expected);
  }));
  QTest::qWait(300);  // the fields' last repaint
  window = QGuiApplication::primaryScreen()->grabWindow(pz.Window()).toImage();
  ASSERT_TRUE(window.save(out, "PNG"));
  pz.Keys("alt+x");
}

}  // namespace
}  // namespace pz::test
