// Programs no teacher would write on purpose, run from the window: huge,
// binary, broken text, endless names, extreme numbers. Each ends with its
// message or quietly, and leaves the window idle and whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <memory>
#include <random>

#include <fstream>
#include <sys/resource.h>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "base/Key.h"
#include "base/Program.h"
#include "support/HostilePrograms.h"
#include "ui/common/RunSession.h"
#include "ui/UiSupport.h"

namespace pz::test {
namespace {

// Each program ends as it does without a window: with its message in the box
// titled "PZ", or quietly; the command display shows the statement that was
// dispatched last, and the window is idle again.
TEST(HostileProgram, EndsWithItsMessageAndLeavesTheWindowIdle) {
  for (const HostileProgram& h : HostilePrograms()) {
    HeadlessEnd headless = HeadlessRun(h.program);
    ASSERT_EQ(headless.key, h.key) << h.name;
    TestWindow w;
    QString path = w.Program("hostile.txt", h.program);
    w.RunToEnd(path);
    std::vector<QString> expected;
    if (IsFailure(h.key)) expected.push_back(MessageText(KeyMessage(h.key, path.toStdString())));
    EXPECT_EQ(w.Record().messages, expected) << h.name;
    EXPECT_EQ(w.Form().Session().Panel().Text(Field::display), headless.display) << h.name;
    EXPECT_EQ(w.Controls().text1->text(), ShownText(headless.display)) << h.name;
    ExpectIdle(w);
  }
}

struct LongStatement {
  std::string name, program, statement;  // the program's last statement
  const char* y;                          // Text3 after the run
  const char* again;                      // Text3 after a single step of it
};

// A statement too long to show whole is shown by its beginning; a single step
// still runs it whole, and a statement the user types in its place wins.
TEST(HostileProgram, LongStatementIsShownShortenedAndSingleStepsWhole) {
  const std::string name(100000, 'v');
  const std::string tenMegabytes = "run " + std::string(10'000'000, '0') + "1";
  const std::string zeros = "run " + std::string(40000, '0') + "45";
  const std::string nul("run a\0b", 7);
  const LongStatement cases[] = {
      {"a number behind 40,000 zeros", zeros, zeros, "45.00", "90.00"},
      {"a 10 MB statement", tenMegabytes, tenMegabytes, "1.00", "2.00"},
      {"a 100,000-character name", "dim " + name + "\nlet " + name + " = 5\nrun " + name, "run " + name, "5.00",
       "10.00"},
      {"a NUL inside a name", std::string("dim a\0b\nlet a\0b = 5\n", 20) + nul, nul, "5.00", "10.00"},
  };
  for (const LongStatement& c : cases) {
    TestWindow w;
    const MainControls& controls = w.Controls();
    w.RunToEnd(w.Program("long.txt", c.program));
    EXPECT_TRUE(w.Record().messages.empty()) << c.name;
    EXPECT_EQ(controls.text3->text(), c.y) << c.name;
    QString shown = controls.text1->text();
    EXPECT_TRUE(shown.startsWith(QString::fromStdString(c.statement.substr(0, 1000)))) << c.name;
    EXPECT_LE(shown.size(), kShownChars + 1) << c.name;
    EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.statement.size() > std::size_t(kShownChars)) << c.name;

    controls.command4->click();
    EXPECT_EQ(controls.text3->text(), c.again) << c.name;
    EXPECT_EQ(controls.text1->text(), shown) << c.name;
    EXPECT_EQ(w.Form().Session().Panel().Text(Field::display), c.statement) << c.name;

    controls.text1->setText("run 1");
    controls.command4->click();
    EXPECT_EQ(controls.text3->text().toDouble(), QString(c.again).toDouble() + 1) << c.name;
    ExpectIdle(w);
  }
}

// A program of 100 MB starts, runs until Esc stops it, and leaves the window
// as responsive as before: the fields show where it stopped, and a clear and
// a single step work at once.
TEST(HostileProgram, HundredMegabyteProgramRunsUntilStopped) {
  TestWindow w;
  const MainControls& c = w.Controls();
  c.text5->setText(w.Program("huge.txt", "pen 1\n" + Repeat("run 1\n", 17'000'000)));
  c.command2->click();
  ASSERT_TRUE(w.Running());
  QTimer::singleShot(300, [&w] {
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &w.Form(), Qt::Key_Escape);
  });
  ASSERT_TRUE(WaitFor([&] { return !w.Running(); }, 30000));
  EXPECT_TRUE(w.Record().messages.empty());
  EXPECT_EQ(c.text1->text(), "run 1");
  EXPECT_GT(c.text3->text().toDouble(), 0);
  EXPECT_EQ(w.Form().Session().Drawing().LineCount(), std::size_t(c.text3->text().toDouble()));
  ExpectIdle(w);

  c.command3->click();
  EXPECT_TRUE(AllWhite(w.Form().Session().Image()));
  c.text3->setText("0.00");
  c.command4->click();
  EXPECT_EQ(c.text3->text(), "1.00");
}

// Presses Esc (as the user does, to the focused control) as soon as the
// event loop gets its turn after the first batch of the window's run that
// showed progress.
void escapeAtFirstProgress(TestWindow& w) {
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = QObject::connect(&w.Form().Session(), &RunSession::progressed, [&w, connection] {
    QObject::disconnect(*connection);
    QTimer::singleShot(0, [&w] {
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus ? focus : &w.Form(), Qt::Key_Escape);
    });
  });
}

// The number in the store's record of `name`, read from the store file.
std::string storedValue(TestWindow& w, const std::string& name) {
  std::string store = w.App().Read("PzTemp.txt");
  std::size_t at = store.find("\"" + name + "\",\"");
  return at == std::string::npos ? std::string() : store.substr(at + name.size() + 4, 9);
}

// Statements that each read a 30 MB store end their batch early: the event
// loop gets its turn long before 256 of them have run, and Esc stops the
// run there, quietly, with the window idle again.
TEST(CostlyStatements, LargeStoreYieldsBeforeTheStatementCountAndStops) {
  TestWindow w;
  std::string program;
  for (int i = 0; i < 100; ++i) program += "dim " + std::to_string(i) + std::string(300'000, 'v') + "\n";
  program += "dim a\n:l\nlet a = ++1\ngoto :l\n";
  w.Controls().text5->setText(w.Program("large-store.txt", program));
  escapeAtFirstProgress(w);
  w.Controls().command2->click();
  ASSERT_TRUE(WaitFor([&] { return !w.Running(); }, 120000));
  EXPECT_TRUE(w.Record().messages.empty());
  long steps = w.Form().Session().Steps();
  EXPECT_GT(steps, 0);
  EXPECT_LT(steps, 256);
  ExpectIdle(w);
}

// A first jump that reads across a program of 256 MB is one costly
// statement: the batch ends right after it, and Esc pressed meanwhile
// stops the run before the next statement.
TEST(CostlyStatements, FirstJumpAcrossAHugeProgramEndsItsBatchAndStops) {
  TestWindow w;
  std::string program = "dim a\ngoto :far\n";
  const std::string filler = "' " + std::string(1 << 20, 'c') + "\n";
  while (program.size() + filler.size() + 64 < Program::kMaxProgramBytes) program += filler;
  program += ":far\n:l\nlet a = ++1\ngoto :l\n";
  w.Controls().text5->setText(w.Program("far.txt", program));
  program.clear();
  program.shrink_to_fit();
  escapeAtFirstProgress(w);
  w.Controls().command2->click();
  ASSERT_TRUE(WaitFor([&] { return !w.Running(); }, 120000));
  EXPECT_TRUE(w.Record().messages.empty());
  EXPECT_EQ(w.Form().Session().Steps(), 2);
  EXPECT_EQ(w.Controls().text1->text(), "goto :far");
  EXPECT_EQ(storedValue(w, "a"), "000000.00");
  ExpectIdle(w);
}

TEST(ShownText, ShortensOnlyLongTextsAndNeverSplitsACharacter) {
  EXPECT_EQ(ShownText("rot 45"), "rot 45");
  EXPECT_EQ(ShownText(std::string(kShownChars, 'a')), QString(kShownChars, 'a'));
  EXPECT_EQ(ShownText(std::string(kShownChars + 1, 'a')), QString(kShownChars, 'a') + QChar(0x2026));
  std::string trees = Repeat("\xF0\x9F\x8C\xB2", kShownChars);  // each takes two UTF-16 units
  QString shown = ShownText("x" + trees);
  EXPECT_EQ(shown.size(), kShownChars);
  EXPECT_FALSE(shown.at(shown.size() - 2).isHighSurrogate());
  EXPECT_EQ(ShownText(Repeat("\xE5\xAE\x9F", kShownChars)), QString(kShownChars, QChar(0x5B9F)));
}

// Memory that runs out in a statement ends the run with nomem instead of
// ending the program: a fresh process of these tests, whose address space is
// bounded, steps a program whose one statement of 150 MB memory cannot copy
// (a fresh one, as freed memory kept by this process would hide the bound).
TEST(WindowMemory, MemoryThatRunsOutEndsTheRunWithNomem) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs an unbounded address space";
#else
  TempFolder folder;
  std::string path = folder.Write("huge.txt", "run " + std::string(150'000'000, '9') + "\n");
  std::string command = "PZ_MEMORY_PROGRAM='" + path + "' PZ_MEMORY_FOLDER='" + folder.Path() + "' /proc/" +
                        std::to_string(::getpid()) +
                        "/exe --gtest_also_run_disabled_tests --gtest_filter=WindowMemory.DISABLED_BoundedStep"
                        " >/dev/null 2>&1";
  int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10 + the key that ended the run";
#endif
}

// The bounded process of the test above: exits with 0 when the step ended
// the run with nomem, else with 10 + the key it ended with. Its store is in
// the folder of the test above, which removes it, as _exit runs no
// destructor.
TEST(WindowMemory, DISABLED_BoundedStep) {
  const char* path = std::getenv("PZ_MEMORY_PROGRAM");
  const char* folder = std::getenv("PZ_MEMORY_FOLDER");
  if (path == nullptr || folder == nullptr) GTEST_SKIP() << "run by MemoryThatRunsOutEndsTheRunWithNomem";
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  rlimit bound{};
  bound.rlim_cur = bound.rlim_max = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(200) << 20);
  ::setrlimit(RLIMIT_AS, &bound);
  RunSession session(folder);
  Key ended = Key::none;
  QObject::connect(&session, &RunSession::ended, [&ended](Key key) { ended = key; });
  session.StepOne(ProgramFileName(QString::fromUtf8(path)));
  ::_exit(ended == Key::nomem && !session.Running() ? 0 : 10 + int(ended));
}

}  // namespace
}  // namespace pz::test
