// Runs held between statements and moved on one statement at a time, and
// runs at a slow pace: each state the window shows is the state a headless
// run reaches after as many statements.
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "ui/UiSupport.h"

namespace pz::test {
namespace {

using Headless = HeadlessSteps;

Headless headlessSteps(TestWindow& w, const QString& program, long steps) {
  return RunHeadlessSteps(w.App(), program, steps);
}

// The window's fields, store and (unless a drawing was there before the run)
// drawing are those of the headless run.
void expectSameState(TestWindow& w, const Headless& h, const std::string& where, bool drawing = true) {
  const MainControls& c = w.Controls();
  EXPECT_EQ(c.text1->text(), h.json["display"].toString()) << where;
  EXPECT_EQ(c.text2->text(), h.json["x"].toString()) << where;
  EXPECT_EQ(c.text3->text(), h.json["y"].toString()) << where;
  EXPECT_EQ(c.text4->text(), h.json["r"].toString()) << where;
  EXPECT_EQ(c.text6->text(), h.json["pen"].toString()) << where;
  EXPECT_EQ(QString::fromStdString(ReadFile(w.Form().Session().StorePath())), h.json["store"].toString()) << where;
  if (drawing) {
    EXPECT_TRUE(SamePixels(w.Form().Session().Image(), h.drawing)) << where;
  }
}

// While a run is held the main window looks as during a run.
void expectHeld(TestWindow& w, const std::string& where) {
  const MainControls& c = w.Controls();
  EXPECT_TRUE(w.Form().Session().Paused()) << where;
  EXPECT_EQ(c.command2->text(), QString::fromUtf8("停止(&R)")) << where;
  for (QPushButton* b : {c.command1, c.command3, c.command4, c.command5, c.command6, c.command7})
    EXPECT_FALSE(b->isEnabled()) << where << " " << b->objectName().toStdString();
  for (QLineEdit* f : {c.text1, c.text2, c.text3, c.text4, c.text5, c.text6})
    EXPECT_TRUE(f->isReadOnly()) << where << " " << f->objectName().toStdString();
}

// After k steps the window shows what pz-run --max-steps k ends with, for
// every k up to the end of the run, which then ends as the headless one does.
TEST(WindowStep, EachStepMatchesAHeadlessRunOfAsManySteps) {
  TestWindow w;
  QString program = w.Program("loop.txt", kThreeSides);
  w.Controls().text5->setText(program);
  long total = headlessSteps(w, program, 1000).json["steps"].toInt();
  ASSERT_EQ(total, 19);
  for (long k = 1; k <= total; ++k) {
    w.Form().StepRun();
    std::string where = "after " + std::to_string(k) + " steps";
    EXPECT_EQ(w.Form().Session().Steps(), k) << where;
    expectSameState(w, headlessSteps(w, program, k), where);
    if (k < total) expectHeld(w, where);
  }
  ExpectIdle(w);
  EXPECT_TRUE(w.Record().messages.empty());
}

// A step from an idle window is a fresh start as the run button makes it: the
// store is emptied and the fields reset, whatever the last run left, and the
// drawing stays.
TEST(WindowStep, AStepFromIdleStartsAfresh) {
  TestWindow w;
  QString program = w.Program("loop.txt", kThreeSides);
  w.RunToEnd(program);
  w.Controls().text4->setText("45.00");
  w.Form().StepRun();
  w.Form().StepRun();
  expectHeld(w, "two steps");
  expectSameState(w, headlessSteps(w, program, 2), "two steps", false);
  EXPECT_TRUE(SamePixels(w.Form().Session().Image(), headlessSteps(w, program, 1000).drawing));
}

// The line of the statement just run, and while held the line on which the
// next one begins, past comments and labels.
TEST(WindowStep, HeldRunKnowsItsLines) {
  TestWindow w;
  w.Controls().text5->setText(w.Program("loop.txt", kThreeSides));
  struct Expected {
    std::size_t line, next;
  };
  const Expected steps[] = {{2, 3}, {3, 5}, {5, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 5}};
  for (const Expected& e : steps) {
    w.Form().StepRun();
    EXPECT_EQ(w.Form().Session().Line(), e.line);
    EXPECT_EQ(w.Form().Session().NextLine(), e.next);
  }
  w.Form().StopRun();
  EXPECT_EQ(w.Form().Session().NextLine(), 0u);
}

struct HeldEnd {
  const char* name;
  std::function<void(TestWindow&)> act;
};

// A held run ends quietly by the run button, Esc or a stop, and goes on by a
// start at the fastest pace to the same end as a run without a hold.
TEST(WindowStep, HeldRunStopsOrGoesOn) {
  const HeldEnd stops[] = {
      {"run button", [](TestWindow& w) { w.Controls().command2->click(); }},
      {"esc", [](TestWindow& w) { QTest::keyClick(&w.Form(), Qt::Key_Escape); }},
      {"stop", [](TestWindow& w) { w.Form().StopRun(); }},
  };
  for (const HeldEnd& s : stops) {
    TestWindow w;
    w.Controls().text5->setText(w.Program("loop.txt", kThreeSides));
    QSignalSpy ended(&w.Form().Session(), &RunSession::ended);
    w.Form().StepRun();
    s.act(w);
    EXPECT_FALSE(w.Running()) << s.name;
    ASSERT_EQ(ended.count(), 1) << s.name;
    EXPECT_EQ(ended.at(0).at(0).value<Key>(), Key::stopped) << s.name;
    EXPECT_EQ(w.Controls().text1->text(), "dim n") << s.name;
    ExpectIdle(w);
    EXPECT_TRUE(w.Record().messages.empty()) << s.name;
  }
  TestWindow w;
  QString program = w.Program("loop.txt", kThreeSides);
  w.Controls().text5->setText(program);
  for (int i = 0; i < 4; ++i) w.Form().StepRun();
  w.Form().StartRun();
  EXPECT_TRUE(WaitFor([&] { return !w.Running(); }));
  expectSameState(w, headlessSteps(w, program, 1000), "gone on");
}

// A step onto a failing statement ends the run with its message, as a run
// does; a program that cannot be opened is reported without a run.
TEST(WindowStep, StepOntoAFailureReportsIt) {
  TestWindow w;
  w.Controls().text5->setText(w.Program("bad.txt", "pen 1\nrun x\n"));
  QSignalSpy ended(&w.Form().Session(), &RunSession::ended);
  w.Form().StepRun();
  EXPECT_TRUE(w.Record().messages.empty());
  w.Form().StepRun();
  EXPECT_FALSE(w.Running());
  ASSERT_EQ(w.Record().messages.size(), 1u);
  EXPECT_EQ(ended.at(0).at(0).value<Key>(), Key::nodim);
  EXPECT_EQ(w.Form().Session().Line(), 2u);
  w.Controls().text5->setText("no-such-file.txt");
  w.Form().StepRun();
  EXPECT_FALSE(w.Running());
  EXPECT_EQ(w.Record().messages.size(), 2u);
  EXPECT_EQ(ended.at(1).at(0).value<Key>(), Key::nofile);
}

// A step while the run goes on holds it where it is without running more.
TEST(WindowStep, StepDuringARunHoldsIt) {
  TestWindow w;
  w.Controls().text5->setText(w.Program("forever.txt", "dim n\n:a\nlet n = n + 1\ngoto :a\n"));
  w.Form().StartRun();
  QTest::qWait(30);
  w.Form().StepRun();
  long held = w.Form().Session().Steps();
  QTest::qWait(50);
  EXPECT_EQ(w.Form().Session().Steps(), held);
  expectHeld(w, "held");
  w.Form().StepRun();
  EXPECT_EQ(w.Form().Session().Steps(), held + 1);
  w.Form().StopRun();
}

// Below the fastest pace every statement is shown: the command display of
// each progress report is the next statement of the run, in order, and the
// run ends as a run at the fastest pace does.
TEST(WindowPace, SlowPaceShowsEveryStatement) {
  const char* expected[] = {"dim n", "pen 1", "let n = n + 1", "run 400", "rot ++90", "if n = 3 then :done",
                            "goto :top"};
  for (int pace : {30, 20}) {
    TestWindow w;
    QString program = w.Program("loop.txt", kThreeSides);
    w.Controls().text5->setText(program);
    w.Form().Session().SetPace(pace);
    std::vector<QString> shown;
    std::vector<long> steps;
    QObject::connect(&w.Form().Session(), &RunSession::progressed, [&] {
      shown.push_back(w.Controls().text1->text());
      steps.push_back(w.Form().Session().Steps());
    });
    w.Form().StartRun();
    ASSERT_TRUE(WaitFor([&] { return !w.Running(); }));
    ASSERT_GE(shown.size(), 19u);
    for (std::size_t i = 0; i < 19; ++i) EXPECT_EQ(steps[i], long(i + 1)) << pace << " " << i;
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(shown[i], expected[i]) << pace << " " << i;
    expectSameState(w, headlessSteps(w, program, 1000), "pace " + std::to_string(pace));
  }
}

// The pace can change while the run goes on, and back to the fastest.
TEST(WindowPace, PaceChangesDuringARun) {
  TestWindow w;
  w.Controls().text5->setText(w.Program("forever.txt", "dim n\n:a\nlet n = n + 1\ngoto :a\n"));
  w.Form().Session().SetPace(30);
  w.Form().StartRun();
  QTest::qWait(100);
  long slow = w.Form().Session().Steps();
  EXPECT_LT(slow, 30);
  w.Form().Session().SetPace(0);
  QTest::qWait(100);
  EXPECT_GT(w.Form().Session().Steps(), slow + 1000);
  w.Form().StopRun();
  EXPECT_FALSE(w.Running());
}

}  // namespace
}  // namespace pz::test
