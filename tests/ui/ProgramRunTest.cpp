// Runs watched from the program window: F5, F10 and Esc in it, the line of
// the statement on display, the failing line, the pace, the variables and
// the turtle over the drawing area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <sstream>

#include "ui/programwindow/ProgramWatch.h"
#include "turtle/Surface.h"
#include "ui/programwindow/TurtleOverlay.h"
#include "ui/UiSupport.h"
#include "ui/programwindow/VariableList.h"

namespace pz::test {
namespace {


// The main window with the program window opened by F2 on `text`.
struct Watched {
  TestWindow w;
  QString program;
  ProgramWindow* window = nullptr;
  ProgramWatch* watch = nullptr;

  explicit Watched(const std::string& text, const char* name = "prog.txt") {
    program = w.Program(name, text);
    w.Controls().text5->setText(program);
    test::Press(w.Form(), Qt::Key_F2);
    window = w.Form().Program();
    if (!window) return;
    watch = window->findChild<ProgramWatch*>();
    if (!QTest::qWaitForWindowActive(window)) ADD_FAILURE() << "the program window never became active";
  }
  RunSession& Session() { return w.Form().Session(); }
  ProgramEditor& Editor() { return window->Editor(); }
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { test::Press(*window, key, modifiers); }
  void SetPace(int pace) { watch->PaceBox().setCurrentIndex(watch->PaceBox().findData(pace)); }
};

// Types `text` into the editor as the user does, a line end by Return.
void type(QWidget& editor, const QString& text) {
  const QStringList lines = text.split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) QTest::keyClick(&editor, Qt::Key_Return);
    QTest::keyClicks(&editor, lines[i]);
  }
}

// The lines (from 1) that bands of `colour` lie on.
std::vector<int> bandLines(const ProgramEditor& editor, const QColor& colour) {
  std::vector<int> lines;
  for (const QTextEdit::ExtraSelection& s : editor.extraSelections())
    if (s.format.background().color() == colour) lines.push_back(s.cursor.blockNumber() + 1);
  return lines;
}

// The variables shown, each as "name=slot" with the slot as the row tells it.
std::vector<QString> variableRows(VariableList& list) {
  std::vector<QString> rows;
  const QAbstractItemModel* model = list.Table().model();
  for (int r = 0; r < model->rowCount(); ++r)
    rows.push_back(model->index(r, 0).data().toString() + "=" + model->index(r, 1).data(Qt::ToolTipRole).toString());
  return rows;
}

// The records of a store file, as the list shows them.
std::vector<QString> storeRows(const std::string& store) {
  std::vector<QString> rows;
  std::istringstream lines(store);
  for (std::string line; std::getline(lines, line);) {
    std::size_t comma = line.find("\",\"");
    if (comma == std::string::npos) continue;
    rows.push_back(QString::fromStdString(line.substr(1, comma - 1) + "=" + line.substr(comma + 3, 9)));
  }
  return rows;
}

// During a slow run from F5 every statement's line is highlighted in turn,
// the text is read-only, and the highlight goes when the run ends.
TEST(ProgramRun, SlowRunHighlightsEachStatementsLine) {
  Watched p(kThreeSides);
  ASSERT_NE(p.watch, nullptr);
  p.SetPace(30);
  std::vector<int> highlighted;
  std::vector<std::size_t> ran;
  bool writable = false;
  QObject::connect(&p.Session(), &RunSession::progressed, [&] {
    if (!p.Session().Running()) return;
    std::vector<int> lines = bandLines(p.Editor(), p.Editor().Colours().runBand);
    highlighted.push_back(lines.size() == 1 ? lines[0] : -1);
    ran.push_back(p.Session().Line());
    writable = writable || !p.Editor().isReadOnly();
  });
  p.Press(Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return !p.Session().Running(); }));
  const int expected[] = {2, 3, 5, 5, 6, 7, 8, 5, 5, 6, 7, 8, 5, 5, 6, 7, 10, 10};
  ASSERT_EQ(highlighted.size(), std::size(expected));
  for (std::size_t i = 0; i < highlighted.size(); ++i) {
    EXPECT_EQ(highlighted[i], expected[i]) << i;
    EXPECT_EQ(std::size_t(highlighted[i]), ran[i]) << i;
  }
  EXPECT_FALSE(writable);
  EXPECT_FALSE(p.Editor().isReadOnly());
  EXPECT_TRUE(bandLines(p.Editor(), p.Editor().Colours().runBand).empty());
  EXPECT_TRUE(SamePixels(p.Session().Image(), RunHeadlessSteps(p.w.App(), p.program, 1000).drawing));
}

// The failure's place and text are in the program window while its message
// box is open, for a run that fails and for one that cannot start.
TEST(ProgramRun, AFailureIsShownBeforeItsMessageComesUp) {
  Watched p("pen 1\nrun x\n");
  ASSERT_NE(p.watch, nullptr);
  std::vector<QString> shown;
  p.w.Record().atMessage = [&] { shown.push_back(p.window->Status()); };
  p.Press(Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return !p.Session().Running(); }));
  ASSERT_TRUE(std::filesystem::remove(p.program.toStdString()));
  p.w.Form().StartRun();
  EXPECT_EQ(shown, (std::vector<QString>{QString::fromStdString(FailureStatus(Key::nodim, 2)),
                                        QString::fromStdString(FailureStatus(Key::nofile, 0))}));
}

struct FailureCase {
  const char* name;
  const char* program;
  Key key;
  int line;
};

// A run that ends with a message marks the failing statement's line, says
// what failed in the status line and puts the cursor there; the main
// window's message box comes as without the program window.
TEST(ProgramRun, FailureMarksItsLine) {
  const FailureCase cases[] = {
      {"undeclared", "pen 1\nrun x\nrun 10\n", Key::nodim, 2},
      {"last line without its end", "pen 1\nrun 10\npoint 1", Key::syntax, 3},
      {"one of several items", "dim a\nlet a = 5\npen 1, run a, let a = a / 0, run a\n", Key::zerodiv, 3},
      {"no such label", "' x\n\ngoto :nowhere\n", Key::nolabel, 3},
      {"declared twice", "dim a\n:b\ndim b, dim a\n", Key::dimsamename, 3},
      {"no command", "pen 1\nfoo 1\n", Key::nocom, 2},
      {"after a jump", "goto :x\nrun 1\n:x\nrun y\n", Key::nodim, 4},
      {"after separators of a text document", "' a\u2029b\uFDD0c\u2028\nrun y\n", Key::nodim, 2},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Watched p(c.program);
    ASSERT_NE(p.watch, nullptr);
    p.Press(Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return !p.Session().Running(); }));
    EXPECT_EQ(bandLines(p.Editor(), p.Editor().Colours().failureBand), std::vector<int>{c.line});
    EXPECT_EQ(p.window->Status(), QString::fromStdString(FailureStatus(c.key, std::size_t(c.line))));
    EXPECT_EQ(p.Editor().textCursor().blockNumber() + 1, c.line);
    ASSERT_EQ(p.w.Record().messages.size(), 1u);
    EXPECT_EQ(p.w.Record().messages[0], MessageText(KeyMessage(c.key, p.program.toStdString())));
    // the next run clears the mark
    p.Editor().selectAll();
    type(p.Editor(), "pen 0\n");
    p.Press(Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return !p.Session().Running(); }));
    EXPECT_TRUE(bandLines(p.Editor(), p.Editor().Colours().failureBand).empty());
    EXPECT_TRUE(p.window->Status().isEmpty());
  }
}

// F10 in the program window steps: after k presses the main window, the
// store and the variable list show what pz-run --max-steps k ends with, and
// the margin's arrow points at the line of the next statement. Esc ends it.
TEST(ProgramRun, F10StepsAsAHeadlessRunOfAsManySteps) {
  Watched p(kThreeSides);
  ASSERT_NE(p.watch, nullptr);
  const MainControls& c = p.w.Controls();
  for (long k = 1; k <= 10; ++k) {
    SCOPED_TRACE(k);
    p.Press(Qt::Key_F10);
    HeadlessSteps h = RunHeadlessSteps(p.w.App(), p.program, k);
    EXPECT_EQ(c.text1->text(), h.json["display"].toString());
    EXPECT_EQ(c.text2->text(), h.json["x"].toString());
    EXPECT_EQ(c.text4->text(), h.json["r"].toString());
    EXPECT_EQ(c.text6->text(), h.json["pen"].toString());
    EXPECT_EQ(QString::fromStdString(ReadFile(p.Session().StorePath())), h.json["store"].toString());
    EXPECT_TRUE(SamePixels(p.Session().Image(), h.drawing));
    EXPECT_TRUE(WaitFor([&] { return variableRows(p.watch->Variables()) == storeRows(h.json["store"].toString().toStdString()); }));
    EXPECT_EQ(bandLines(p.Editor(), p.Editor().Colours().runBand), std::vector<int>{h.json["line"].toInt()});
    EXPECT_EQ(p.watch->ArrowLine(), p.Session().NextLine());
    EXPECT_NE(p.watch->ArrowLine(), 0u);
    EXPECT_TRUE(p.Editor().isReadOnly());
  }
  p.Press(Qt::Key_Escape);
  EXPECT_FALSE(p.Session().Running());
  EXPECT_EQ(p.watch->ArrowLine(), 0u);
  EXPECT_FALSE(p.Editor().isReadOnly());
  EXPECT_TRUE(p.w.Record().messages.empty());
}

// F5 after steps goes on at the chosen pace to the same end as a run.
TEST(ProgramRun, F5AfterStepsGoesOn) {
  Watched p(kThreeSides);
  ASSERT_NE(p.watch, nullptr);
  p.SetPace(30);
  for (int i = 0; i < 3; ++i) p.Press(Qt::Key_F10);
  long held = p.Session().Steps();
  p.Press(Qt::Key_F5);
  EXPECT_TRUE(p.Session().Running());
  EXPECT_FALSE(p.Session().Paused());
  EXPECT_LE(p.Session().Steps(), held + 1);
  ASSERT_TRUE(WaitFor([&] { return !p.Session().Running(); }));
  HeadlessSteps h = RunHeadlessSteps(p.w.App(), p.program, 1000);
  EXPECT_EQ(p.w.Controls().text1->text(), h.json["display"].toString());
  EXPECT_TRUE(SamePixels(p.Session().Image(), h.drawing));
}

// F5 saves a changed text first and runs what was typed; the list then
// shows the variables as the store holds them.
TEST(ProgramRun, F5SavesAndRunsTheTypedText) {
  Watched p("pen 1\n");
  ASSERT_NE(p.watch, nullptr);
  p.Editor().selectAll();
  type(p.Editor(), "dim a, dim b\nlet a = 120\ncal b = a * 2\npen 1\nrun b\n");
  p.Press(Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return !p.Session().Running(); }));
  EXPECT_EQ(ReadFile(p.program.toStdString()), "dim a, dim b\nlet a = 120\ncal b = a * 2\npen 1\nrun b\n");
  EXPECT_EQ(p.w.Controls().text3->text(), "240.00");
  EXPECT_TRUE(WaitFor([&] {
    return variableRows(p.watch->Variables()) == std::vector<QString>{"a=   120.00", "b=   240.00"};
  }));
}

// The check box shows the turtle over the drawing area, pointing along its
// heading; the drawing, its copy and its saved file never hold it. Closing
// the window hides it and sets the fastest pace; opening it again brings
// both back.
TEST(ProgramRun, TurtleIsOnScreenOnly) {
  Watched p("point 1000 -500\nrot 90\n");
  ASSERT_NE(p.watch, nullptr);
  p.SetPace(10);
  p.watch->TurtleBox().setChecked(true);
  p.Press(Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return !p.Session().Running(); }));
  TurtleOverlay& turtle = p.watch->Turtle();
  EXPECT_TRUE(turtle.isVisible());
  // the user point (1000, -500) lies at pixel (285.5, 130.8) of the area
  QRectF shape = turtle.Shape().boundingRect();
  EXPECT_NEAR(shape.center().x(), 285.5 + 14.0 / 6, 3.0);  // the tip points right, ahead of the place
  EXPECT_NEAR(shape.center().y(), 130.8, 1.0);
  EXPECT_GT(shape.width(), shape.height());

  const QImage& drawing = p.Session().Image();
  EXPECT_TRUE(AllWhite(drawing));
  QImage screen = p.w.Controls().picture1->grab().toImage();
  QPoint inside = shape.center().toPoint() + p.w.Controls().picture1->contentsRect().topLeft();
  screen = screen.scaled(p.w.Controls().picture1->size());
  EXPECT_NE(screen.pixel(inside) & 0xFFFFFF, 0xFFFFFFu);

  p.w.Controls().mnPicCopy->trigger();
  EXPECT_TRUE(SamePixels(QApplication::clipboard()->image(), drawing));
  p.w.Record().saveAnswer = QString::fromStdString(p.w.App().Path() + "/saved.png");
  p.w.Controls().mnPicSave->trigger();
  EXPECT_TRUE(SamePixels(QImage(*p.w.Record().saveAnswer), drawing));

  p.window->close();
  EXPECT_FALSE(turtle.isVisible());
  EXPECT_EQ(p.Session().Pace(), 0);
  Press(p.w.Form(), Qt::Key_F2);
  EXPECT_TRUE(turtle.isVisible());
  EXPECT_EQ(p.Session().Pace(), 10);
  EXPECT_TRUE(p.watch->TurtleBox().isChecked());
}

// A single step of the main window shows in the program window too: its
// variables and the turtle's place.
TEST(ProgramRun, SingleStepShowsInTheProgramWindow) {
  Watched p("dim a\n");
  ASSERT_NE(p.watch, nullptr);
  p.watch->TurtleBox().setChecked(true);
  p.Press(Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return !p.Session().Running(); }));
  QPointF before = p.watch->Turtle().Shape().boundingRect().center();
  const MainControls& c = p.w.Controls();
  c.text1->setText("let a = 5");
  c.command4->click();
  EXPECT_TRUE(WaitFor([&] { return variableRows(p.watch->Variables()) == std::vector<QString>{"a=     5.00"}; }));
  c.text1->setText("point 1500 0");
  c.command4->click();
  QPointF after = p.watch->Turtle().Shape().boundingRect().center();
  EXPECT_NEAR(after.x() - before.x(), 1500.0 * 429 / 6001, 1.0);
  EXPECT_NEAR(after.y(), before.y(), 0.01);
}

// A value typed into a field moves the turtle to where the next statement
// starts: the field read as the dispatcher reads it ("1000abc" is 1000), at
// the pixel the drawing's own mapping gives. A field beyond its type leaves
// the turtle where it was.
TEST(ProgramRun, TypedFieldsPlaceTheTurtleWhereTheNextStatementStarts) {
  Watched p("pen 1\n");
  ASSERT_NE(p.watch, nullptr);
  p.watch->TurtleBox().setChecked(true);
  p.Press(Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return !p.Session().Running(); }));
  const MainControls& c = p.w.Controls();
  auto type = [&](QLineEdit* field, const char* text) {
    field->selectAll();
    QTest::keyClicks(field, text);
  };
  const QWidget& area = *c.picture1;
  const PixelMap map{.scale = {}, .width = area.contentsRect().width(), .height = area.contentsRect().height()};
  type(c.text2, "1000abc");
  type(c.text3, "-500");
  QRectF shape = p.watch->Turtle().Shape().boundingRect();
  EXPECT_NEAR(shape.center().x(), map.X(1000), 1e-6);  // heading up: the triangle is centred across
  EXPECT_NEAR(shape.center().y(), map.Y(-500) - 14.0 / 6, 1e-6);
  type(c.text4, "90");
  shape = p.watch->Turtle().Shape().boundingRect();
  EXPECT_GT(shape.width(), shape.height());
  QTest::keyClicks(c.text2, "e40");  // "1000abce40" still reads as 1000
  EXPECT_EQ(p.watch->Turtle().Shape().boundingRect(), shape);
  type(c.text2, "1e4");
  shape = p.watch->Turtle().Shape().boundingRect();
  QTest::keyClicks(c.text2, "0");  // 1e40 is no single: the next statement gives overflow
  EXPECT_EQ(p.watch->Turtle().Shape().boundingRect(), shape);
  EXPECT_EQ(p.Session().Panel().Text(Field::x), "0.00");  // the panel takes the fields when a statement runs
}

// From the keyboard: Alt+S reaches the pace, whose arrow keys choose it, and
// Alt+T turns the turtle on and off.
TEST(ProgramRun, PaceAndTurtleByKeyboard) {
  Watched p("pen 1\n");
  ASSERT_NE(p.watch, nullptr);
  p.Press(Qt::Key_S, Qt::AltModifier);
  EXPECT_TRUE(p.watch->PaceBox().hasFocus());
  p.Press(Qt::Key_Down);
  p.Press(Qt::Key_Down);
  EXPECT_EQ(p.watch->PaceBox().currentData().toInt(), 20);
  EXPECT_EQ(p.Session().Pace(), 20);
  p.Press(Qt::Key_T, Qt::AltModifier);
  EXPECT_TRUE(p.watch->TurtleBox().isChecked());
  EXPECT_TRUE(p.watch->Turtle().isVisible());
  p.Press(Qt::Key_T, Qt::AltModifier);
  EXPECT_FALSE(p.watch->Turtle().isVisible());
}

// Pace and turtle are remembered for the next window, which starts with them.
TEST(ProgramRun, PaceAndTurtleAreRemembered) {
  QByteArray settings;
  {
    TestWindow w;
    Press(w.Form(), Qt::Key_F2);
    ProgramWatch* watch = w.Form().Program()->findChild<ProgramWatch*>();
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->PaceBox().currentData().toInt(), 0);
    EXPECT_FALSE(watch->TurtleBox().isChecked());
    watch->PaceBox().setCurrentIndex(watch->PaceBox().findData(2));
    watch->TurtleBox().setChecked(true);
    settings = w.Settings();
    ASSERT_FALSE(settings.isEmpty());
  }
  TestWindow w;
  ASSERT_TRUE(w.SetSettings(settings));
  EXPECT_EQ(w.Form().Session().Pace(), 0);
  Press(w.Form(), Qt::Key_F2);
  ProgramWatch* watch = w.Form().Program()->findChild<ProgramWatch*>();
  ASSERT_NE(watch, nullptr);
  EXPECT_EQ(watch->PaceBox().currentData().toInt(), 2);
  EXPECT_TRUE(watch->TurtleBox().isChecked());
  EXPECT_EQ(w.Form().Session().Pace(), 2);
  EXPECT_TRUE(watch->Turtle().isVisible());
}

// Closing the program window during a slow run lets the run go on at the
// fastest pace.
TEST(ProgramRun, ClosingDuringASlowRunGoesOnAtTheFastestPace) {
  Watched p("dim n\n:a\nlet n = n + 1\nif n = 20000 then :b\ngoto :a\n:b\n");
  ASSERT_NE(p.watch, nullptr);
  p.SetPace(2);
  p.Press(Qt::Key_F5);
  QTest::qWait(50);
  ASSERT_TRUE(p.Session().Running());
  p.window->close();
  EXPECT_TRUE(WaitFor([&] { return !p.Session().Running(); }, 5000));
  EXPECT_EQ(p.w.Controls().text1->text(), "if n = 20000 then :b");
}

// Closing it while the run is held lets the run go on at the fastest pace:
// the main window alone cannot move a held run on.
TEST(ProgramRun, ClosingWhileHeldGoesOn) {
  Watched p(kThreeSides);
  ASSERT_NE(p.watch, nullptr);
  p.SetPace(1);
  p.Press(Qt::Key_F10);
  p.Press(Qt::Key_F10);
  ASSERT_TRUE(p.Session().Paused());
  p.window->close();
  EXPECT_TRUE(WaitFor([&] { return !p.Session().Running(); }, 2000));
  EXPECT_TRUE(SamePixels(p.Session().Image(), RunHeadlessSteps(p.w.App(), p.program, 1000).drawing));
  ExpectIdle(p.w);
}


struct SlipCase {
  const char* name;
  const char* program;
  int line;
  std::vector<const char*> underlined;  // the characters under the wavy line
};

// The texts under the hint's wavy underlines.
std::vector<QString> underlinedTexts(const ProgramEditor& editor) {
  std::vector<QString> texts;
  for (const QTextEdit::ExtraSelection& s : editor.extraSelections())
    if (s.format.underlineStyle() == QTextCharFormat::WaveUnderline) texts.push_back(s.cursor.selectedText());
  return texts;
}

// A failure whose statement shows a usual slip of a Japanese input method
// puts the hint that pz-run gives whole into the hint area, below the short
// text that the status line keeps, and underlines the characters in
// question; the text itself stays as it was.
TEST(ProgramRun, SlipsGetAHintAndAnUnderline) {
  const SlipCase cases[] = {
      {"full-width blank", "pen 1\nrun\u3000100\n", 2, {"\u3000"}},
      {"full-width digits", "pen 1\nrun \uFF11\uFF10\uFF10\n", 2, {"\uFF11\uFF10\uFF10"}},
      {"full-width command", "\uFF52\uFF55\uFF4E 100\n", 1, {"\uFF52\uFF55\uFF4E"}},
      {"capitals", "dim a\nPen 1\n", 2, {"Pen"}},
      {"comment without comma", "pen 1\nrot 90, run 100 ' \u524D\u3078\n", 2, {"'"}},
      {"several items", "dim a, let a = 1, run \uFF41\n", 1, {"\uFF41"}},
      {"after separators and stand-ins", "' a\u2029\uF8F0\uF8F2b, run\u3000100\n", 1, {"\u3000"}},
  };
  for (const SlipCase& c : cases) {
    SCOPED_TRACE(c.name);
    Watched p(c.program);
    ASSERT_NE(p.watch, nullptr);
    QString before = p.Editor().toPlainText();
    p.Press(Qt::Key_F5);
    ASSERT_TRUE(WaitFor([&] { return !p.Session().Running(); }));
    HeadlessSteps h = RunHeadlessSteps(p.w.App(), p.program, 1000);
    QString hint = h.json["hint"].toString();
    ASSERT_FALSE(hint.isEmpty());
    Key key = Key::none;
    for (Key k : {Key::nocom, Key::nodim, Key::syntax})
      if (KeyName(k) == h.json["key"].toString().toStdString()) key = k;
    QString status = QString::fromStdString(FailureStatus(key, std::size_t(c.line)));
    EXPECT_EQ(p.window->Status(), status);
    EXPECT_EQ(p.window->HintText(), status + "\n" + hint);
    std::vector<QString> expected;
    for (const char* u : c.underlined) expected.push_back(QString::fromUtf8(u));
    EXPECT_EQ(underlinedTexts(p.Editor()), expected);
    EXPECT_EQ(p.Editor().toPlainText(), before);
    EXPECT_FALSE(p.Editor().document()->isModified());
  }
}

}  // namespace
}  // namespace pz::test
