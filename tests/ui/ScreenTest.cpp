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

// The real program under xdotool: started with a program file and its window
// found; stops the program when it goes out of scope.
class RealProgram {
 public:
  RealProgram(const QString& xdotool, const QString& program) : xdotool_(xdotool) {
    process_.start(PZ_BINARY, {program});
    if (!process_.waitForStarted()) return;
    std::optional<QString> found = tool({"search", "--sync", "--onlyvisible", "--pid", pid()});
    if (found && !found->isEmpty()) window_ = found->split('\n').first();
  }
  ~RealProgram() {
    if (process_.state() != QProcess::NotRunning) process_.kill();
    process_.waitForFinished();
  }

  bool Found() const { return !window_.isEmpty(); }
  WId Window() const { return window_.toULongLong(); }
  QProcess& Process() { return process_; }
  std::optional<QString> tool(const QStringList& arguments) { return RunTool(xdotool_, arguments); }
  void Key(const QString& keys) { tool({"key", "--clearmodifiers", keys}); }
  void Focus() { tool({"windowfocus", "--sync", window_}); }

  // The program's visible windows other than its main window.
  QStringList OtherWindows() {
    std::optional<QString> all = tool({"search", "--onlyvisible", "--pid", pid()});
    QStringList others = all ? all->split('\n', Qt::SkipEmptyParts) : QStringList();
    others.removeAll(window_);
    return others;
  }

  // Where a window's top-left corner lies on the screen.
  QPoint Place(const QString& window) {
    std::optional<QString> shell = tool({"getwindowgeometry", "--shell", window});
    QPoint place;
    for (const QString& line : shell ? shell->split('\n') : QStringList()) {
      if (line.startsWith("X=")) place.setX(line.mid(2).toInt());
      if (line.startsWith("Y=")) place.setY(line.mid(2).toInt());
    }
    return place;
  }

 private:
  QString pid() const { return QString::number(process_.processId()); }

  QString xdotool_;
  QProcess process_;
  QString window_;
};

// Ctrl+C puts the drawing on the clipboard for other programs; Shift+F10 and
// the Menu key open the popup at the drawing area's top-left corner; Ctrl+S
// opens the save dialog, in Japanese.
TEST(RealScreen, DrawingAreaKeysCopyOpenThePopupAndSave) {
  if (!onX()) GTEST_SKIP() << "needs an X server";
  QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (xdotool.isEmpty()) GTEST_SKIP() << "needs xdotool";
  TempFolder folder;
  std::string program = "pen 1\npoint -2000 -1000\nrot 60\nrun 3000\n";
  RealProgram pz(xdotool, QString::fromStdString(folder.Write("keys.txt", program)));
  ASSERT_TRUE(pz.Found());
  pz.Focus();
  pz.Key("F5");
  QImage expected = HeadlessDrawing(program);
  ASSERT_TRUE(WaitFor([&] {
    return SamePixels(QGuiApplication::primaryScreen()->grabWindow(pz.Window()).toImage().copy(10, 10, 429, 197),
                      expected);
  }));

  QGuiApplication::clipboard()->setText("not a drawing");
  pz.Key("ctrl+c");
  EXPECT_TRUE(WaitFor([&] { return SamePixels(QGuiApplication::clipboard()->image(), expected); }));

  QPoint areaCorner = pz.Place(QString::number(pz.Window())) + QPoint(8, 8);
  for (const char* key : {"shift+F10", "Menu"}) {
    pz.Key(key);
    QStringList popups;
    EXPECT_TRUE(WaitFor([&] { return (popups = pz.OtherWindows()).size() == 1; })) << key;
    if (popups.size() == 1) {
      EXPECT_EQ(pz.Place(popups[0]), areaCorner) << key;
    }
    pz.Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return pz.OtherWindows().isEmpty(); })) << key;
  }

  // The save dialog's title is Qt's own text: Japanese only when the program
  // loaded Qt's translation.
  pz.Key("ctrl+s");
  std::optional<QString> dialog;
  EXPECT_TRUE(WaitFor([&] {
    dialog = pz.tool({"search", "--onlyvisible", "--name", QString::fromUtf8("名前を付けて保存")});
    return dialog && !dialog->isEmpty();
  }));
  if (dialog && !dialog->isEmpty()) pz.tool({"windowfocus", "--sync", dialog->split('\n').first()});
  pz.Key("Escape");
  EXPECT_TRUE(WaitFor([&] { return pz.OtherWindows().isEmpty(); }));

  pz.Focus();  // without a window manager the focus stays where the dialog left it
  pz.Key("alt+x");
  EXPECT_TRUE(WaitFor([&] { return pz.Process().state() == QProcess::NotRunning; }));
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
  RealProgram pz(xdotool, "demo1.txt");
  ASSERT_TRUE(pz.Found());
  pz.Focus();
  pz.Key("F5");
  QImage window;
  ASSERT_TRUE(WaitFor([&] {
    window = QGuiApplication::primaryScreen()->grabWindow(pz.Window()).toImage();
    return SamePixels(window.copy(10, 10, 429, 197), expected);
  }));
  QTest::qWait(300);  // the fields' last repaint
  window = QGuiApplication::primaryScreen()->grabWindow(pz.Window()).toImage();
  ASSERT_TRUE(window.save(out, "PNG"));
  pz.Key("alt+x");
}

}  // namespace
}  // namespace pz::test
