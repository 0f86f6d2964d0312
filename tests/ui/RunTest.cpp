// Runs from the window: watched, stopped, closed while running, followed by
// single steps and clears, and failures shown in the message box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

#include "base/Key.h"
#include "ui/UiSupport.h"

namespace pz::test {
namespace {

constexpr const char* kForever = ":a\ngoto :a\n";

// While a run goes on the run button stops it, and nothing else can be
// pressed or typed into.
void expectRunning(TestWindow& w) {
  const MainControls& c = w.Controls();
  EXPECT_TRUE(w.Running());
  EXPECT_EQ(c.command2->text(), QString::fromUtf8("停止(&R)"));
  EXPECT_TRUE(c.command2->isEnabled());
  for (QPushButton* b : {c.command1, c.command3, c.command4, c.command5, c.command6, c.command7})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  for (QLineEdit* f : {c.text1, c.text2, c.text3, c.text4, c.text5, c.text6})
    EXPECT_TRUE(f->isReadOnly()) << f->objectName().toStdString();
}

struct StopWay {
  const char* name;
  std::function<void(TestWindow&)> press;
};

// A program that never ends is stopped by a click, Alt+R or Esc, quietly,
// and the window works as before.
TEST(WindowRun, EndlessRunIsStoppedQuietly) {
  const StopWay ways[] = {
      {"click", [](TestWindow& w) { w.Controls().command2->click(); }},
      {"alt+r", [](TestWindow& w) { QTest::keyClick(&w.Form(), Qt::Key_R, Qt::AltModifier); }},
      {"esc", [](TestWindow&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
  };
  for (const StopWay& way : ways) {
    TestWindow w;
    w.Controls().text5->setText(w.Program("forever.txt", kForever));
    w.Controls().command2->click();
    QTest::qWait(100);  // the event loop keeps turning while the run goes on
    expectRunning(w);
    EXPECT_EQ(w.Controls().text1->text(), "goto :a") << way.name;
    way.press(w);
    EXPECT_TRUE(WaitFor([&] { return !w.Running(); })) << way.name;
    ExpectIdle(w);
    EXPECT_TRUE(w.Record().messages.empty()) << way.name;
  }
}

// Closing the window during a run stops it and deletes the store.
TEST(WindowRun, ClosingDuringARunDeletesTheStore) {
  TestWindow w;
  std::string store = w.Form().Session().StorePath();
  EXPECT_EQ(store, w.App().Path() + "/PzTemp.txt");
  w.Controls().text5->setText(w.Program("forever.txt", kForever));
  w.Controls().command2->click();
  QTest::qWait(50);
  ASSERT_TRUE(w.Running());
  EXPECT_TRUE(std::filesystem::exists(store));
  w.Form().close();
  EXPECT_FALSE(w.Running());
  EXPECT_FALSE(w.Form().isVisible());
  EXPECT_FALSE(std::filesystem::exists(store));
  EXPECT_TRUE(w.Record().messages.empty());
}

TEST(WindowRun, ExitButtonDeletesTheStore) {
  TestWindow w;
  std::string store = w.Form().Session().StorePath();
  EXPECT_TRUE(std::filesystem::exists(store));
  w.Controls().command5->click();
  EXPECT_FALSE(w.Form().isVisible());
  EXPECT_FALSE(std::filesystem::exists(store));
}

// The fields show the run's end; a long run shows its progress on the way.
TEST(WindowRun, FieldsShowTheStateWhenTheRunEnds) {
  TestWindow w;
  w.RunToEnd(w.Program("p.txt", "pen 1\nrot 90\nrun 250\nend\n"));
  const MainControls& c = w.Controls();
  EXPECT_EQ(c.text1->text(), "end");
  EXPECT_EQ(c.text2->text(), "250.00");
  EXPECT_EQ(c.text3->text(), "0.00");
  EXPECT_EQ(c.text4->text(), "90.00");
  EXPECT_EQ(c.text6->text(), " 1");
  EXPECT_TRUE(SamePixels(w.Form().Session().Image(), HeadlessDrawing("pen 1\nrot 90\nrun 250\nend\n")));
}

// A single step runs the command display's text, with the variables of the
// last run and the fields as the user left them.
TEST(WindowRun, SingleStepUsesTheLastRunsVariablesAndTheEditedFields) {
  TestWindow w;
  w.RunToEnd(w.Program("p.txt", "dim a\nlet a = 250\n"));
  const MainControls& c = w.Controls();
  c.text1->setText("point a a");
  c.command4->click();
  EXPECT_EQ(c.text2->text(), "250.00");
  EXPECT_EQ(c.text3->text(), "250.00");
  c.text4->setText("45.5");
  c.text1->setText("rot ++a");
  c.command4->click();
  EXPECT_EQ(c.text4->text(), "295.50");
  c.text1->setText("nosuch 1");
  c.command4->click();
  EXPECT_TRUE(w.Record().messages.empty());
}

TEST(WindowRun, ClearPaintsTheAreaWhiteAndLeavesTheTurtle) {
  TestWindow w;
  w.RunToEnd(w.Program("p.txt", "pen 1\nrun 500\n"));
  ASSERT_FALSE(AllWhite(w.Form().Session().Image()));
  w.Controls().command3->click();
  EXPECT_TRUE(AllWhite(w.Form().Session().Image()));
  EXPECT_EQ(w.Controls().text3->text(), "500.00");
  EXPECT_EQ(w.Controls().text6->text(), " 1");
  w.Controls().text1->setText("run 100");
  w.Controls().command4->click();
  EXPECT_EQ(w.Controls().text3->text(), "600.00");
}

struct Failure {
  const char* program;  // nullptr: a file that does not exist
  Key key;
  const char* display;
};

// A failing run shows the key's message once, in the message box; the name
// in the nofile message is the file name field's text.
TEST(WindowRun, FailuresAreShownInTheMessageBox) {
  const Failure cases[] = {
      {"Run 10\n", Key::nocom, "Run 10"},
      {"let q = 1\n", Key::nodim, "let q = 1"},
      {"dim a\nlet a = 1 / 0\n", Key::zerodiv, "let a = 1 / 0"},
      {"goto :nowhere\n", Key::nolabel, "goto :nowhere"},
      {nullptr, Key::nofile, ""},
  };
  for (const Failure& f : cases) {
    TestWindow w;
    QString name = f.program ? w.Program("p.txt", f.program) : QString("nosuch.txt");
    w.RunToEnd(name);
    ASSERT_EQ(w.Record().messages.size(), 1u) << KeyName(f.key);
    EXPECT_EQ(w.Record().messages[0], MessageText(KeyMessage(f.key, name.toStdString()))) << KeyName(f.key);
    EXPECT_EQ(w.Controls().text1->text(), QString::fromUtf8(f.display));
    EXPECT_FALSE(w.Record().messages[0].contains('\r'));
    ExpectIdle(w);
  }
}

// Counts the paint events each watched widget gets.
class PaintCount : public QObject {
 public:
  explicit PaintCount(const std::vector<QWidget*>& widgets) {
    for (QWidget* w : widgets) w->installEventFilter(this);
  }
  int Of(const QObject* widget) const {
    auto found = counts_.find(widget);
    return found == counts_.end() ? 0 : found->second;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++counts_[watched];
    return false;
  }

 private:
  std::map<const QObject*, int> counts_;
};

struct ShortRun {
  const char* name;
  const char* program;
  std::function<void(TestWindow&)> start;
  bool failure;
};

// A run shorter than a batch leaves the buttons and the file name field as
// they looked, so the window repaints none of them, only the fields and the
// drawing the run changed; a run that goes on shows its state.
TEST(WindowRun, ARunRepaintsOnlyWhatItChanged) {
  const ShortRun cases[] = {
      {"click", "pen 1\nrun 100\nend\n", [](TestWindow& w) { w.Controls().command2->click(); }, false},
      {"F5", "pen 1\nrun 100\nend\n", [](TestWindow& w) { Press(w.Form(), Qt::Key_F5); }, false},
      {"failure", "pen 1\nrun 100\nRun 10\n", [](TestWindow& w) { w.Controls().command2->click(); }, true},
  };
  for (const ShortRun& c : cases) {
    TestWindow w;
    const MainControls& m = w.Controls();
    m.text5->setText(w.Program("p.txt", c.program));
    w.Form().activateWindow();  // as the key presses leave it
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.Form())) << c.name;
    QTest::qWait(100);  // the window has painted itself
    std::vector<QWidget*> watched = {m.command1, m.command2, m.command3, m.command4, m.command5,
                                     m.command6, m.command7, m.text1,    m.text5};
    PaintCount paints(watched);
    c.start(w);
    ASSERT_TRUE(WaitFor([&] { return !w.Running() && paints.Of(m.text1) > 0; })) << c.name;
    QTest::qWait(50);
    for (QWidget* unchanged : std::initializer_list<QWidget*>{m.command1, m.command2, m.command3, m.command4,
                                                              m.command5, m.command6, m.command7, m.text5})
      EXPECT_EQ(paints.Of(unchanged), 0) << c.name << " " << unchanged->objectName().toStdString();
    EXPECT_EQ(w.Record().messages.size(), c.failure ? 1u : 0u) << c.name;
    EXPECT_EQ(m.text2->text(), "0.00") << c.name;
    EXPECT_EQ(m.text3->text(), "100.00") << c.name;
    ExpectIdle(w);
  }
  TestWindow w;
  const MainControls& m = w.Controls();
  m.text5->setText(w.Program("forever.txt", kForever));
  QTest::qWait(100);
  std::vector<QWidget*> buttons = {m.command1, m.command2, m.command3, m.command4, m.command5, m.command6, m.command7};
  PaintCount paints(buttons);
  m.command2->click();
  ASSERT_TRUE(WaitFor([&] {
    return std::all_of(buttons.begin(), buttons.end(), [&](QWidget* b) { return paints.Of(b) > 0; });
  })) << "the running state is shown";
  expectRunning(w);
  m.command2->click();
  ASSERT_TRUE(WaitFor([&] { return !w.Running(); }));
  ExpectIdle(w);
}

TEST(MessageBox, TitledPZWithOnlyOKAndNoIcon) {
  QString text = MessageText(KeyMessage(Key::nodim));
  std::unique_ptr<QMessageBox> box = MakeMessageBox(text, nullptr);
  EXPECT_EQ(box->windowTitle(), "PZ");
  EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
  EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
  EXPECT_EQ(box->textFormat(), Qt::PlainText);
  EXPECT_EQ(box->text().count('\n'), 4);
  EXPECT_TRUE(box->text().contains(QString::fromUtf8("\n  使用している変数")));
}

// The real message box is modal and closes with Enter.
TEST(MessageBox, ShownModallyUntilOK) {
  QString seen;
  QTimer::singleShot(200, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen = box->windowTitle() + "|" + box->text();
    QTest::keyClick(box, Qt::Key_Return);
  });
  ModalGuard guard;
  StandardHooks().showMessage(nullptr, "a\nb");
  EXPECT_EQ(seen, "PZ|a\nb");
}

}  // namespace
}  // namespace pz::test
