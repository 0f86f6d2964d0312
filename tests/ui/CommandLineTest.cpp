// The window program's command line: help and version without a display,
// bad usage, and a program file named by bytes that are not UTF-8 (a
// Shift_JIS name), from the command line and from a drop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <cstdlib>
#include <iconv.h>
#include <tuple>

#include "base/Version.h"
#include "ui/app/CommandLine.h"
#include "ui/UiSupport.h"

namespace pz::test {
namespace {

const QByteArray kShiftJisName = "\x83\x65\x83\x58\x83\x67.txt";  // テスト.txt in Shift_JIS
constexpr const char* kProgram = "pen 1\nrot 45\nrun 900\nrot 90\nrun 400\n";

struct Finished {
  int status = -1;
  QString out, err;          // read as UTF-8
  QByteArray rawOut, rawErr;  // as written
};

// Runs pz with `arguments` and the environment changed by `env` (NAME=VALUE
// sets, NAME alone removes); waits for its end.
Finished runPz(const QStringList& arguments, const QStringList& env) {
  QProcess pz;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const QString& e : env) {
    if (e.contains('=')) environment.insert(e.section('=', 0, 0), e.section('=', 1));
    else environment.remove(e);
  }
  pz.setProcessEnvironment(environment);
  pz.start(PZ_BINARY, arguments);
  if (!pz.waitForFinished(20000)) pz.kill();
  pz.waitForFinished();
  QByteArray out = pz.readAllStandardOutput(), err = pz.readAllStandardError();
  return {pz.exitStatus() == QProcess::NormalExit ? pz.exitCode() : -1, QString::fromUtf8(out), QString::fromUtf8(err),
          out, err};
}

TEST(WindowCommandLine, HelpAndVersionPrintWithoutAnyDisplay) {
  // No display and the X platform: opening a window could only fail.
  const QStringList noDisplay{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb", "LC_ALL="};
  struct Case { QStringList arguments; const char* lang; QString first; } cases[] = {
      {{"--help"}, "C", "Usage: pz"},
      {{"-h"}, "en_US.UTF-8", "Usage: pz"},
      {{"-help"}, "ja_JP.UTF-8", QString::fromUtf8("使い方: pz")},
      {{"-platform", "xcb", "-style", "fusion", "--help", "x.txt"}, "ja_JP.UTF-8", QString::fromUtf8("使い方: pz")},
      {{"--version"}, "C", QString("pz (PZ) ") + kVersion + "\nCopyright (c) The PZ authors\nLicense MIT"},
      {{"x.txt", "-v"}, "ja_JP.UTF-8", QString("pz (PZ) ") + kVersion + "\n"},
  };
  for (const Case& c : cases) {
    Finished f = runPz(c.arguments, noDisplay + QStringList{QString("LANG=") + c.lang});
    QString args = c.arguments.join(' ');
    EXPECT_EQ(f.status, 0) << args.toStdString() << ": " << f.err.toStdString();
    EXPECT_TRUE(f.out.startsWith(c.first)) << args.toStdString() << "\n" << f.out.toStdString();
    if (!f.out.contains("help")) continue;
    for (const QString& option : WindowOptionNames())
      EXPECT_TRUE(f.out.contains(option)) << option.toStdString() << " is not explained";
  }
  // An answer that cannot be written is no success.
  QProcess full;
  full.setStandardOutputFile("/dev/full");
  full.start(PZ_BINARY, {"--version"});
  ASSERT_TRUE(full.waitForFinished(20000));
  EXPECT_EQ(full.exitCode(), 4);
}

// Bad usage is told without a display, in the user's language, with the
// usage line after it; Qt's own options are passed over, not taken for bad.
TEST(WindowCommandLine, BadUsageNeedsNoDisplay) {
  const QStringList noDisplay{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb", "LC_ALL=", "LC_MESSAGES="};
  struct Case { QStringList arguments; const char* english; const char* japanese; } cases[] = {
      {{"--bogus"}, "pz: unrecognized option '--bogus'\n", "pz: '--bogus' というオプションはありません\n"},
      {{"-x", "a.txt"}, "pz: unrecognized option '-x'\n", "'-x'"},
      {{"a.txt", "b.txt"}, "not also 'b.txt'", "'b.txt' は開けません"},
      {{"-platform", "xcb", "-style=fusion", "--reverse", "-display", ":99", "--bogus=1", "a.txt"},
       "pz: unrecognized option '--bogus'\n", "'--bogus'"},
  };
  for (const Case& c : cases)
    for (auto [lang, text, usage] : {std::tuple{"C", c.english, "Usage: pz [OPTION]... [FILE]\nTry 'pz --help'"},
                                     std::tuple{"ja_JP.UTF-8", c.japanese, "使い方: pz [オプション]... [FILE]\n詳しくは"}}) {
      Finished f = runPz(c.arguments, noDisplay + QStringList{QString("LANG=") + lang});
      std::string args = c.arguments.join(' ').toStdString();
      EXPECT_EQ(f.status, 2) << args << ": " << f.err.toStdString();
      EXPECT_TRUE(f.err.startsWith("pz: ")) << f.err.toStdString();
      EXPECT_TRUE(f.err.contains(QString::fromUtf8(text))) << args << "\n" << f.err.toStdString();
      EXPECT_TRUE(f.err.contains(QString::fromUtf8(usage))) << f.err.toStdString();
      EXPECT_EQ(f.err.count('\n'), 3) << f.err.toStdString();
    }
}

// Under a locale whose character set is not UTF-8 (ja_JP.eucJP, made here
// with localedef), help, version and bad usage are written in that set.
TEST(WindowCommandLine, TextsFollowTheLocalesEncoding) {
  TempFolder locales;
  ASSERT_EQ(std::system(("localedef -i ja_JP -f EUC-JP '" + locales.Path() + "/ja_JP.eucJP' 2>/dev/null").c_str()), 0)
      << "localedef cannot make ja_JP.eucJP (Debian package locales)";
  auto eucJp = [](const QString& text) {
    QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("EUC-JP", "UTF-8");
    QByteArray out(utf8.size() * 2, '\0');
    char* in = utf8.data();
    char* o = out.data();
    std::size_t inLeft = std::size_t(utf8.size()), outLeft = std::size_t(out.size());
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
  };
  const QStringList env{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb", "LOCPATH=" + QString::fromStdString(locales.Path()),
                        "LC_ALL=ja_JP.eucJP"};
  struct Case { QStringList arguments; int status; bool onError; QByteArray text; } cases[] = {
      {{"--bogus"}, 2, true, eucJp(QString::fromUtf8("pz: '--bogus' というオプションはありません\n") +
                                   QString::fromStdString(WindowUsage(Language::japanese)))},
      {{"--help"}, 0, false, eucJp(QString::fromStdString(WindowHelp(Language::japanese)))},
      {{"--version"}, 0, false, QByteArray::fromStdString(WindowVersion())},
  };
  for (const Case& c : cases) {
    Finished f = runPz(c.arguments, env);
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    EXPECT_EQ(f.status, c.status) << f.rawErr.toStdString();
    EXPECT_EQ(c.onError ? f.rawErr : f.rawOut, c.text);
    EXPECT_EQ(c.onError ? f.rawOut : f.rawErr, "");
  }
}

// The file argument's bytes as argv holds them once Qt has taken its own
// options out; after "--" a name that looks like an option is a file's.
TEST(WindowCommandLine, KeepsTheFileArgumentsBytes) {
  QByteArray pz = "pz", program = "/tmp/" + kShiftJisName, dashes = "--", help = "--help";
  char* plain[] = {pz.data(), program.data()};
  WindowArguments read = ReadWindowArguments(2, plain, true);
  ASSERT_TRUE(read.file);
  EXPECT_EQ(read.file->bytes, program);
  EXPECT_TRUE(read.file->text.contains(QChar::ReplacementCharacter));
  char* dashed[] = {pz.data(), dashes.data(), help.data()};
  read = ReadWindowArguments(3, dashed, true);
  EXPECT_EQ(read.action, WindowArguments::Action::run);
  ASSERT_TRUE(read.file);
  EXPECT_EQ(read.file->bytes, "--help");
}

// Presses F5 in the window and waits for the run's end.
void runWithF5(TestWindow& w) {
  QTest::keyClick(&w.Form(), Qt::Key_F5);
  WaitFor([&] { return !w.Running(); });
}

TEST(WindowCommandLine, RunsAProgramNamedInShiftJis) {
  TempFolder folder;
  folder.Write(kShiftJisName.toStdString(), kProgram);
  QByteArray path = QByteArray::fromStdString(folder.Path()) + "/" + kShiftJisName;
  TestWindow w(ProgramFileName::FromBytes(path));
  EXPECT_EQ(w.Controls().text5->text(), QFile::decodeName(path));
  runWithF5(w);
  EXPECT_TRUE(w.Record().messages.empty()) << w.Record().messages.front().toStdString();
  EXPECT_TRUE(SamePixels(w.Form().Session().Image(), HeadlessDrawing(kProgram)));
  EXPECT_EQ(w.Controls().text4->text(), "90.00");
  w.Form().ShowProgramWindow();  // the program window opens the same bytes
  ASSERT_NE(w.Form().Program(), nullptr);
  EXPECT_EQ(w.Form().Program()->Path(), path.toStdString());
  EXPECT_EQ(w.Form().Program()->Editor().toPlainText(), QString(kProgram));
  w.Form().Program()->close();

  // Once the user edits the field, its text is the name: here a name that
  // reads as the old one but is not the file's.
  QTest::keyClick(w.Controls().text5, Qt::Key_End);
  QTest::keyClick(w.Controls().text5, Qt::Key_Backspace);
  QTest::keyClicks(w.Controls().text5, "t");
  EXPECT_EQ(w.Controls().text5->text(), QFile::decodeName(path));
  runWithF5(w);
  ASSERT_EQ(w.Record().messages.size(), 1u);
  EXPECT_TRUE(w.Record().messages.front().startsWith(QString::fromUtf8("プログラムファイルを開けませんでした。")));

  // A dropped file's URL holds the bytes too.
  QMimeData data;
  data.setUrls({QUrl::fromEncoded("file://" + path.toPercentEncoding("/"))});
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w.Form(), &enter);
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w.Form(), &drop);
  EXPECT_EQ(w.Controls().text5->text(), QFile::decodeName(path));
  w.Controls().command3->click();  // a clean drawing area
  runWithF5(w);
  EXPECT_EQ(w.Record().messages.size(), 1u) << w.Record().messages.back().toStdString();
  EXPECT_TRUE(SamePixels(w.Form().Session().Image(), HeadlessDrawing(kProgram)));
}

// The real program on the X server, started with a Shift_JIS file name
// through a shell (a QProcess argument is text), runs it on F5 and shows what
// pz-run draws from the same file.
TEST(WindowCommandLine, RealWindowRunsAProgramNamedInShiftJis) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
  QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (xdotool.isEmpty()) GTEST_SKIP() << "needs xdotool";
  TempFolder folder;
  folder.Write(kShiftJisName.toStdString(), kProgram);
  QString octal = "\\203\\145\\203\\130\\203\\147.txt";  // the same name for printf
  QString png = QString::fromStdString(folder.Path() + "/run.png");
  QString name = "\"$(printf '" + octal + "')\"";
  ASSERT_TRUE(RunTool("/bin/sh", {"-c", "cd '" + QString::fromStdString(folder.Path()) + "' && '" PZ_RUN_BINARY
                                        "' --png '" + png + "' " + name}));
  QImage expected(png);
  ASSERT_EQ(expected.size(), QSize(429, 197));

  QProcess pz;
  pz.setWorkingDirectory(QString::fromStdString(folder.Path()));
  pz.start("/bin/sh", {"-c", "exec '" PZ_BINARY "' " + name});
  ASSERT_TRUE(pz.waitForStarted());
  std::optional<QString> found =
      RunTool(xdotool, {"search", "--sync", "--onlyvisible", "--pid", QString::number(pz.processId())});
  ASSERT_TRUE(found && !found->isEmpty());
  WId window = found->split('\n').first().toULongLong();
  RunTool(xdotool, {"windowfocus", "--sync", QString::number(window)});
  RunTool(xdotool, {"key", "--clearmodifiers", "F5"});
  QImage area;
  bool shown = WaitFor([&] {
    area = QGuiApplication::primaryScreen()->grabWindow(window).toImage().copy(10, 10, 429, 197);
    return SamePixels(area, expected);
  });
  EXPECT_TRUE(shown);
  EXPECT_FALSE(AllWhite(area));
  RunTool(xdotool, {"key", "--clearmodifiers", "alt+x"});
  if (!WaitFor([&] { return pz.state() == QProcess::NotRunning; })) pz.kill();
  pz.waitForFinished();
  EXPECT_EQ(pz.exitCode(), 0);
}

}  // namespace
}  // namespace pz::test
