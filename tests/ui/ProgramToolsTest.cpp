// The program window for a pupil at the first mistake: the tool bar and its
// keys in every state of a run, the hint area and the warnings, marks that
// go with the text they were made on, find, go to line, zoom, the status
// line's notes and the window's first place on a small screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <fstream>

#include "ui/UiSupport.h"
#include "ui/programwindow/ProgramPlace.h"
#include "ui/programwindow/RecoveryCopy.h"
#include "ui/programwindow/ProgramWatch.h"

namespace pz::test {
namespace {

void press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) ADD_FAILURE() << "the window never became active";
  QWidget* focus = QApplication::focusWidget();
  QTest::keyClick(focus && focus->window() == &window ? focus : &window, key, modifiers);
}

// The main window with the program window opened by F2 on `text`.
struct Opened {
  TestWindow w;
  QString program;
  ProgramWindow* window = nullptr;
  ProgramWatch* watch = nullptr;

  explicit Opened(const std::string& text, const char* name = "prog.txt") {
    program = w.Program(name, text);
    w.Controls().text5->setText(program);
    press(w.Form(), Qt::Key_F2);
    window = w.Form().Program();
    if (!window) throw std::runtime_error("no program window");
    watch = window->findChild<ProgramWatch*>();
    if (!QTest::qWaitForWindowActive(window)) ADD_FAILURE() << "the program window never became active";
  }
  ProgramEditor& Editor() { return window->Editor(); }
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { press(*window, key, modifiers); }
  QAction& Action(const char* name) { return *window->findChild<QAction*>(name); }
  bool Idle() { return WaitFor([&] { return !w.Running(); }); }
  void SetPace(int pace) { watch->PaceBox().setCurrentIndex(watch->PaceBox().findData(pace)); }
};

std::vector<QString> underlined(const ProgramEditor& editor, QTextCharFormat::UnderlineStyle style) {
  std::vector<QString> texts;
  for (const QTextEdit::ExtraSelection& s : editor.extraSelections())
    if (s.format.underlineStyle() == style) texts.push_back(s.cursor.selectedText());
  return texts;
}

bool banded(const ProgramEditor& editor) {
  for (const QTextEdit::ExtraSelection& s : editor.extraSelections())
    if (s.format.background().color() == editor.Colours().failureBand) return true;
  return false;
}

// Each button names its key, and is enabled exactly while its key works:
// idle, running at a slow pace, and held after F10.
TEST(ProgramTools, EachButtonShowsItsKeyAndIsEnabledExactlyWhenItsKeyWorks) {
  Opened p("' draws\npen 1\nrun 10\nrun 10\nrun 10\nrun 10\n");
  const char* names[] = {"runAction", "stepAction", "stopAction", "saveAction", "clearAction"};
  const char* shown[] = {"実行 (F5)", "次の文 (F10)", "停止 (Esc)", "保存 (Ctrl+S)", "クリア (Alt+C)"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    auto* button = qobject_cast<QToolButton*>(p.window->Tools().widgetForAction(&p.Action(names[i])));
    ASSERT_NE(button, nullptr) << names[i];
    EXPECT_EQ(button->text(), QString::fromUtf8(shown[i]));
  }
  auto states = [&] {
    std::string s;
    for (const char* name : names) s += p.Action(name).isEnabled() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(states(), "11001") << "idle, nothing to save";
  QTest::keyClicks(&p.Editor(), "' ");
  EXPECT_EQ(states(), "11011") << "idle with changes";
  p.Press(Qt::Key_S, Qt::ControlModifier);
  p.SetPace(1);
  p.window->Tools().widgetForAction(&p.Action("runAction"))->setFocus();
  QTest::mouseClick(p.window->Tools().widgetForAction(&p.Action("runAction")), Qt::LeftButton);
  ASSERT_TRUE(p.w.Running());
  EXPECT_EQ(states(), "01100") << "running";
  p.Press(Qt::Key_F5);  // does nothing while running
  EXPECT_FALSE(p.w.Form().Session().Paused());
  p.Press(Qt::Key_F10);
  ASSERT_TRUE(p.w.Form().Session().Paused());
  EXPECT_EQ(states(), "11100") << "held";
  p.Press(Qt::Key_Escape);
  ASSERT_TRUE(p.Idle());
  EXPECT_EQ(states(), "11001") << "idle again";
  // クリア does what the main window's does
  p.SetPace(0);
  p.w.RunToEnd(p.program);
  ASSERT_FALSE(AllWhite(p.w.Form().Session().Image()));
  p.Action("clearAction").trigger();
  EXPECT_TRUE(AllWhite(p.w.Form().Session().Image()));
}

// While a run goes on, typing into the text says why nothing changes.
TEST(ProgramTools, TypingDuringARunSaysTheTextCannotBeEdited) {
  Opened p("pen 1\nrun 10\nrun 10\n");
  p.SetPace(1);
  p.Press(Qt::Key_F10);
  ASSERT_TRUE(p.w.Running());
  QString before = p.Editor().toPlainText();
  QTest::keyClicks(&p.Editor(), "x");
  EXPECT_EQ(p.window->Status(), QString::fromUtf8("実行中は編集できません"));
  EXPECT_EQ(p.Editor().toPlainText(), before);
  p.Press(Qt::Key_Escape);
}

// The failure's band, underlines, status and hint texts belong to the text
// they were made on: another file shown by F2 with a new name, by 開く or by
// Save As takes them all away; an edit of the failing line takes its band.
TEST(ProgramTools, MarksGoWithTheTextTheyWereMadeOn) {
  struct Switch {
    const char* name;
    std::function<void(Opened&, const QString& other)> make;
  };
  const Switch switches[] = {
      {"F2 with a new name", [](Opened& p, const QString& other) {
         p.w.Controls().text5->setText(other);
         press(p.w.Form(), Qt::Key_F2);
       }},
      {"open", [](Opened& p, const QString& other) {
         p.w.Record().openAnswer = other;
         p.w.Controls().command1->click();
       }},
      {"save as", [](Opened& p, const QString& other) {
         p.w.Record().saveAsAnswer = other;
         p.Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
       }},
  };
  for (const Switch& s : switches) {
    SCOPED_TRACE(s.name);
    Opened p("pen 1\nrun \uFF11\uFF10\uFF10\n");
    QString other = p.w.Program("other.txt", "pen 1\nrun 100\n");
    p.Press(Qt::Key_F5);
    ASSERT_TRUE(p.Idle());
    ASSERT_TRUE(banded(p.Editor()));
    ASSERT_FALSE(underlined(p.Editor(), QTextCharFormat::WaveUnderline).empty());
    ASSERT_FALSE(p.window->Status().isEmpty());
    ASSERT_FALSE(p.window->HintText().isEmpty());
    s.make(p, other);
    EXPECT_EQ(p.window->Name(), other);
    EXPECT_EQ(p.window->windowTitle(), QString::fromUtf8("プログラム - ") + p.w.Controls().text5->text());
    EXPECT_FALSE(banded(p.Editor()));
    EXPECT_TRUE(underlined(p.Editor(), QTextCharFormat::WaveUnderline).empty());
    EXPECT_TRUE(p.window->Status().isEmpty());
    EXPECT_TRUE(p.window->HintText().isEmpty());
  }
  Opened p("pen 1\nrun 5\nrun \uFF11\uFF10\uFF10\n");
  p.Press(Qt::Key_F5);
  ASSERT_TRUE(p.Idle());
  ASSERT_EQ(p.Editor().textCursor().blockNumber(), 2);
  p.Editor().moveCursor(QTextCursor::Up);
  QTest::keyClicks(&p.Editor(), " ");
  EXPECT_TRUE(banded(p.Editor())) << "an edit of another line keeps the band";
  p.Editor().moveCursor(QTextCursor::Down);
  QTest::keyClick(&p.Editor(), Qt::Key_End);
  QTest::keyClick(&p.Editor(), Qt::Key_Backspace);
  EXPECT_FALSE(banded(p.Editor()));
  EXPECT_TRUE(underlined(p.Editor(), QTextCharFormat::WaveUnderline).empty());
}

// At the narrowest width the whole hint stands in the hint area, wrapped
// onto as many lines as it needs, inside the window, selectable.
TEST(ProgramTools, TheWholeHintIsShownAt360Pixels) {
  Opened p("pen 1\nrot 90, run 100 ' \u524D\u3078\n");
  for (int width : {560, kLeastWidth}) {
    SCOPED_TRACE(width);
    p.window->resize(width, 480);
    p.Press(Qt::Key_F5);
    ASSERT_TRUE(p.Idle());
    QTest::qWait(50);
    const QLabel& area = p.window->HintArea();
    ASSERT_TRUE(area.isVisible());
    EXPECT_TRUE(p.window->HintText().contains(QString::fromUtf8("、")) || p.window->HintText().size() > 20);
    EXPECT_GE(area.height(), area.heightForWidth(area.width()));
    QRect inWindow(area.mapTo(p.window, QPoint(0, 0)), area.size());
    EXPECT_TRUE(p.window->rect().contains(inWindow));
    EXPECT_LE(area.width(), p.window->width());
    EXPECT_TRUE(area.textInteractionFlags() & Qt::TextSelectableByMouse);
  }
}

// Warnings are underlined (dotted) before a run and after it; the one of
// the cursor's line is in the hint area; they change with the text.
TEST(ProgramTools, WarningsAreUnderlinedAndToldOnTheCursorsLine) {
  Opened p("dim n\nif n < 3 then :done\n:done\n");
  ASSERT_TRUE(WaitFor([&] { return !p.window->Warnings().empty(); }));
  std::vector<QString> dotted = underlined(p.Editor(), QTextCharFormat::DotLine);
  ASSERT_EQ(dotted.size(), 1u);
  EXPECT_TRUE(dotted[0].contains('<'));
  EXPECT_TRUE(p.window->HintText().isEmpty()) << "the cursor is on line 1";
  p.Editor().moveCursor(QTextCursor::Down);
  EXPECT_TRUE(p.window->HintText().startsWith(QString::fromUtf8("2 行目: ")));
  p.Press(Qt::Key_F5);
  ASSERT_TRUE(p.Idle());
  EXPECT_EQ(underlined(p.Editor(), QTextCharFormat::DotLine), dotted);
  p.Editor().selectAll();
  QTest::keyClicks(&p.Editor(), "dim n");
  EXPECT_TRUE(WaitFor([&] { return p.window->Warnings().empty(); }));
  EXPECT_TRUE(underlined(p.Editor(), QTextCharFormat::DotLine).empty());
  // a run that moved with the pen up and drew nothing says so at its end
  QTest::keyClick(&p.Editor(), Qt::Key_Return);
  QTest::keyClicks(&p.Editor(), "run 100");
  p.Press(Qt::Key_F5);
  ASSERT_TRUE(p.Idle());
  ASSERT_EQ(p.window->Warnings().size(), 1u);
  EXPECT_EQ(p.window->Warnings()[0].line, 2);
  EXPECT_TRUE(p.window->Warnings()[0].text.contains("pen 1"));
  EXPECT_EQ(underlined(p.Editor(), QTextCharFormat::DotLine), std::vector<QString>{"run 100"});
}

// A warning's underline stands on its own characters where the line holds
// characters the editor shows as stand-ins (one behind an escape, so that
// the line is longer in the editor than in the file), and on the run's line.
TEST(ProgramTools, WarningsStandOnTheirCharactersBesideStandIns) {
  std::vector<QString> plain;
  {
    Opened p("dim n\nif n < 3 then :done\n:done\n");
    ASSERT_TRUE(WaitFor([&] { return !p.window->Warnings().empty(); }));
    plain = underlined(p.Editor(), QTextCharFormat::DotLine);
  }
  Opened p("dim n\n' a\u2029\uF8F0b, if n < 3 then :done\n:done\n");
  ASSERT_TRUE(WaitFor([&] { return !p.window->Warnings().empty(); }));
  EXPECT_EQ(p.window->Warnings()[0].line, 2);
  EXPECT_EQ(underlined(p.Editor(), QTextCharFormat::DotLine), plain);
}

// Ctrl+F finds, F3 the next place and Shift+F3 the one before, round the
// end; Ctrl+G goes to a line; zoom by the desktop's keys and by Ctrl+; and
// Ctrl+= is kept in the settings, Ctrl+0 resets it; Ctrl+W closes.
TEST(ProgramTools, FindGoToLineZoomAndClose) {
  Opened p("pen 1\nrun 10\nrot 90\nrun 20\n");
  p.Press(Qt::Key_F, Qt::ControlModifier);
  QWidget* field = QApplication::focusWidget();
  ASSERT_EQ(field->objectName(), "findField");
  QTest::keyClicks(field, "run");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(p.Editor().textCursor().blockNumber(), 1);
  EXPECT_EQ(p.Editor().textCursor().selectedText(), "run");
  p.Press(Qt::Key_F3);
  EXPECT_EQ(p.Editor().textCursor().blockNumber(), 3);
  p.Press(Qt::Key_F3);
  EXPECT_EQ(p.Editor().textCursor().blockNumber(), 1) << "round the end";
  p.Press(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(p.Editor().textCursor().blockNumber(), 3);

  p.w.Record().lineAnswer = 3;
  p.Press(Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(p.w.Record().lineAsked, (std::vector<std::pair<int, int>>{{4, 5}}));
  EXPECT_EQ(p.Editor().textCursor().blockNumber(), 2);
  EXPECT_EQ(QApplication::focusWidget(), &p.Editor());

  qreal size = p.Editor().font().pointSizeF();
  p.Press(Qt::Key_Semicolon, Qt::ControlModifier);
  p.Press(Qt::Key_Equal, Qt::ControlModifier);
  p.Press(Qt::Key_Plus, Qt::ControlModifier);
  EXPECT_EQ(p.window->Zoom(), 3);
  EXPECT_GT(p.Editor().font().pointSizeF(), size);
  p.Press(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(p.window->Zoom(), 2);
  EXPECT_EQ(QSettings(p.w.SettingsFile(), QSettings::IniFormat).value("ProgramWindow/zoom").toInt(), 2);
  p.Press(Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(p.window->Zoom(), 0);
  EXPECT_EQ(p.Editor().font().pointSizeF(), size);

  p.Press(Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(p.window->isVisible());
}

// The hint area below the editor is zoomed with the editor's text, step for
// step, and stands whole at every size.
TEST(ProgramTools, TheHintAreaFollowsTheEditorsZoom) {
  Opened p("pen 1\nrot 90, run 100 ' \u524D\u3078\n");
  p.Press(Qt::Key_F5);
  ASSERT_TRUE(p.Idle());
  const QLabel& area = p.window->HintArea();
  ASSERT_TRUE(WaitFor([&] { return area.isVisible(); }));
  const QFont hintFont = area.font();
  const qreal editorSize = QFontInfo(p.Editor().font()).pointSizeF();
  const int height = area.height();
  for (int step = 1; step <= 4; ++step) {
    p.Press(step % 2 ? Qt::Key_Semicolon : Qt::Key_Equal, Qt::ControlModifier);
    ASSERT_EQ(p.window->Zoom(), step);
    EXPECT_DOUBLE_EQ(QFontInfo(area.font()).pointSizeF() - QFontInfo(hintFont).pointSizeF(),
                     QFontInfo(p.Editor().font()).pointSizeF() - editorSize) << step;
  }
  QTest::qWait(50);  // the layout of the larger text
  EXPECT_GT(area.height(), height);
  EXPECT_GE(area.height(), area.heightForWidth(area.width())) << "the whole hint";
  EXPECT_TRUE(p.window->rect().contains(QRect(area.mapTo(p.window, QPoint(0, 0)), area.size())));
  p.Press(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_LT(QFontInfo(area.font()).pointSizeF(), QFontInfo(Zoomed(hintFont, 4)).pointSizeF());
  p.Press(Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(area.font(), hintFont);
}

// The status line says when a save was made and how the file is written.
TEST(ProgramTools, StatusLineTellsTheSaveAndTheFilesEncodingAndLineEnds) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* format;
  };
  const Case cases[] = {
      {"utf8.txt", "pen 1\nrun 10\n", "UTF-8・LF"},
      {"sjis.txt", "' \x83\x76\x83\x8D\r\nrun 10\r\n", "Shift_JIS・CRLF"},
      {"bom.txt", "\xEF\xBB\xBFrun 10\r", "UTF-8 BOM・CR"},
  };
  for (const Case& c : cases) {
    Opened p(c.bytes, c.name);
    auto* format = p.window->findChild<QLabel*>("ProgramFormat");
    EXPECT_EQ(format->text(), QString::fromUtf8(c.format)) << c.name;
    QTest::keyClicks(&p.Editor(), "' ");
    p.Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(p.window->statusBar()->currentMessage(), QString::fromUtf8("保存しました")) << c.name;
    EXPECT_EQ(format->text(), QString::fromUtf8(c.format)) << c.name;
  }
}

// The unsaved-changes and recovery questions' buttons have access keys that
// give their answers; the recovery question comes over the program window
// once it is on screen.
TEST(ProgramTools, QuestionsHaveAccessKeysAndStandOverTheWindow) {
  QWidget parent;
  std::vector<QString> buttons;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isActiveWindow()) return;
    answer.stop();
    for (QAbstractButton* b : box->buttons()) buttons.push_back(b->text());
    QTest::keyClick(box, Qt::Key_D, Qt::AltModifier);
  });
  answer.start(20);
  ModalGuard guard;
  EXPECT_EQ(StandardProgramWindowSetup().hooks.askUnsaved(&parent, "a.txt"), UnsavedAnswer::discard);
  std::sort(buttons.begin(), buttons.end());
  std::vector<QString> expected{QString::fromUtf8("キャンセル"), QString::fromUtf8("保存(&S)"), QString::fromUtf8("破棄(&D)")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(buttons, expected);

  // the recovery question: 復元, 破棄 and 後で, each by its access key
  for (auto [key, meant] : {std::pair{Qt::Key_R, RecoveryAnswer::restore}, std::pair{Qt::Key_D, RecoveryAnswer::discard},
                            std::pair{Qt::Key_L, RecoveryAnswer::later}}) {
    buttons.clear();
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&, key = key] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isActiveWindow()) return;
      press.stop();
      for (QAbstractButton* b : box->buttons()) buttons.push_back(b->text());
      QTest::keyClick(box, key, Qt::AltModifier);
    });
    press.start(20);
    EXPECT_EQ(StandardProgramWindowSetup().hooks.offerRecovery(&parent, "a.txt"), meant);
    std::sort(buttons.begin(), buttons.end());
    std::vector<QString> offered{QString::fromUtf8("復元(&R)"), QString::fromUtf8("破棄(&D)"), QString::fromUtf8("後で(&L)")};
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(buttons, offered);
  }

  TestWindow w;
  QString program = w.Program("p.txt", "run 1\n");
  QDir().mkpath(w.RecoveryFolder());
  std::string copy = RecoveryCopyPath(w.RecoveryFolder(), program.toStdString());
  std::ofstream(copy) << "run 2\n";
  w.Controls().text5->setText(program);
  press(w.Form(), Qt::Key_F2);
  EXPECT_EQ(w.Record().recoveryOverShownWindow, std::vector<bool>{true});
}

// What a real question showed, and the answer Enter gave.
struct Shown {
  QString text;
  std::vector<QString> buttons;
};

// Runs `ask` (which brings up one real question and returns its answer as
// text) and presses Enter on the box; what it showed.
Shown enterOnQuestion(const std::function<void()>& ask) {
  Shown shown;
  QTimer enter;
  QObject::connect(&enter, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isActiveWindow()) return;
    enter.stop();
    shown.text = box->text();
    for (QAbstractButton* b : box->buttons()) shown.buttons.push_back(b->text());
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : box, Qt::Key_Return);
  });
  enter.start(20);
  ModalGuard guard;
  ask();
  return shown;
}

// The file questions say what they are about, and Enter gives the answer
// that loses nothing: saving bytes that are no character as U+FFFD is never
// the default.
TEST(ProgramTools, FileQuestionsTellTheirCauseAndDefaultToTheSafeAnswer) {
  ProgramWindowHooks hooks = StandardProgramWindowSetup().hooks;
  struct Case {
    const char* name;
    std::function<QString(QWidget*)> ask;  // the answer as a word
    std::vector<const char*> says;
    std::vector<const char*> buttons;
    const char* enter;
  } cases[] = {
      {"characters Shift_JIS lacks", [&](QWidget* p) { return hooks.offerUtf8(p, "a.txt", false) ? "yes" : "no"; },
       {"「a.txt」", "Shift_JIS でそのまま書き戻せない文字", "UTF-8 で保存しますか"}, {"はい", "いいえ"}, "yes"},
      {"bytes that are no character", [&](QWidget* p) { return hooks.offerUtf8(p, "a.txt", true) ? "yes" : "no"; },
       {"「a.txt」", "UTF-8 としても Shift_JIS としても読めないバイト", "読めないバイトは「\uFFFD」になります"},
       {"UTF-8 で保存(&U)", "キャンセル"}, "no"},
      {"another program's change",
       [&](QWidget* p) {
         ChangedAnswer a = hooks.askChanged(p, "a.txt");
         return a == ChangedAnswer::reload ? "reload" : a == ChangedAnswer::overwrite ? "overwrite" : "cancel";
       },
       {"ほかのプログラムが「a.txt」を変更しました。"}, {"読み込み直す(&R)", "上書きする(&O)", "キャンセル"}, "cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget parent;
    QString answer;
    Shown shown = enterOnQuestion([&] { answer = c.ask(&parent); });
    for (const char* part : c.says) EXPECT_TRUE(shown.text.contains(QString::fromUtf8(part))) << shown.text.toStdString();
    std::vector<QString> buttons;
    for (const char* b : c.buttons) buttons.push_back(QString::fromUtf8(b));
    std::sort(buttons.begin(), buttons.end());
    std::sort(shown.buttons.begin(), shown.buttons.end());
    EXPECT_EQ(shown.buttons, buttons);
    EXPECT_EQ(answer, c.enter);
  }
}

// A failure of a run from the program window comes over it, and afterwards
// the program window is active with the cursor at the start of the failing
// statement; a run from the main window leaves the keys there.
TEST(ProgramTools, FocusComesBackAfterTheBoxOfARunFromTheProgramWindow) {
  Opened p("pen 1\nrot 90, run \uFF11\uFF10\uFF10\n");
  for (Qt::Key key : {Qt::Key_F5, Qt::Key_F10}) {
    p.w.Record().messageParents.clear();
    p.Press(key);
    if (key == Qt::Key_F10) p.Press(key);
    if (key == Qt::Key_F10) p.Press(key);
    ASSERT_TRUE(p.Idle());
    ASSERT_EQ(p.w.Record().messageParents, std::vector<QWidget*>{p.window});
    EXPECT_TRUE(QTest::qWaitForWindowActive(p.window));
    EXPECT_EQ(QApplication::focusWidget(), &p.Editor());
    QTextCursor at = p.Editor().textCursor();
    EXPECT_EQ(at.blockNumber(), 1);
    EXPECT_EQ(at.positionInBlock(), QString::fromUtf8("rot 90, ").size());
  }
  p.w.Record().messageParents.clear();
  press(p.w.Form(), Qt::Key_F5);
  ASSERT_TRUE(p.Idle());
  EXPECT_EQ(p.w.Record().messageParents, std::vector<QWidget*>{&p.w.Form()});
  EXPECT_TRUE(p.w.Form().isActiveWindow());
}

// A pupil's first mistake on the keyboard alone, with the real box: F5 on
// a failing program, Enter on the box, the fix typed where the cursor is,
// F5 again; the drawing is pz-run's.
TEST(ProgramTools, FirstMistakeByKeyboard) {
  TestWindow w(ProgramFileName("demo1.txt"), [](FormSetup& setup) { setup.hooks.showMessage = StandardHooks().showMessage; });
  QString program = w.Program("first.txt", "pen 1\nrun \uFF11\uFF10\uFF10\n");
  w.Controls().text5->setText(program);
  press(w.Form(), Qt::Key_F2);
  ProgramWindow* window = w.Form().Program();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  int boxes = 0;
  QTimer enter;
  QObject::connect(&enter, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isActiveWindow()) return;
    ++boxes;
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : box, Qt::Key_Return);
  });
  enter.start(20);
  ModalGuard guard;
  press(*window, Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return !w.Running() && boxes == 1 && !QApplication::activeModalWidget(); }));
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == window; }));
  QWidget* keys = QApplication::focusWidget();
  ASSERT_EQ(keys, &window->Editor());
  QTest::keyClick(keys, Qt::Key_End);
  for (int i = 0; i < 3; ++i) QTest::keyClick(keys, Qt::Key_Backspace);
  QTest::keyClicks(keys, "100");
  press(*window, Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return !w.Running(); }));
  QTest::qWait(50);
  EXPECT_EQ(boxes, 1);
  EXPECT_TRUE(SamePixels(w.Form().Session().Image(), HeadlessDrawing("pen 1\nrun 100\n")));
}

// F5 and F10 in the program window run the text it shows: when the file
// name field names another file they ask first; キャンセル starts nothing
// and leaves the field, 実行 puts the window's name there and runs it. The
// same file under another name asks nothing.
TEST(ProgramTools, RunsFromTheProgramWindowRunItsFile) {
  Opened p("pen 1\nrun 100\n", "shown.txt");
  QString other = p.w.Program("other.txt", "pen 1\nrot 90\nrun 50\n");
  QTest::keyClicks(p.w.Controls().text5, "x");
  p.w.Controls().text5->setText(other);
  for (Qt::Key key : {Qt::Key_F5, Qt::Key_F10}) {
    p.w.Record().runShownAsked.clear();
    p.Press(key);
    EXPECT_EQ(p.w.Record().runShownAsked, std::vector<QString>{p.program});
    EXPECT_FALSE(p.w.Running());
    EXPECT_EQ(p.w.Controls().text5->text(), other);
  }
  p.w.Record().runShownAnswer = true;
  p.Press(Qt::Key_F5);
  ASSERT_TRUE(p.Idle());
  EXPECT_EQ(p.w.Record().runShownAsked.size(), 2u);
  EXPECT_EQ(p.w.Controls().text5->text(), p.program);
  EXPECT_TRUE(SamePixels(p.w.Form().Session().Image(), HeadlessDrawing("pen 1\nrun 100\n")));
  p.w.Controls().text5->setText("shown.txt");  // a bare name of the same file
  p.Press(Qt::Key_F5);
  ASSERT_TRUE(p.Idle());
  EXPECT_EQ(p.w.Record().runShownAsked.size(), 2u);
}

// The main window's 実行 while the program window holds unsaved changes of
// the file it runs asks first: 保存 saves and runs them, 破棄 reads the file
// into the editor again and runs it, キャンセル runs nothing.
TEST(ProgramTools, TheMainWindowsRunAsksAboutUnsavedChanges) {
  struct Case {
    UnsavedAnswer answer;
    bool runs;
    const char* drawn;   // the program whose drawing results
    const char* shown;   // the editor's text afterwards
  };
  const char* saved = "pen 1\nrun 100\n";
  const Case cases[] = {
      {UnsavedAnswer::save, true, "rot 90\npen 1\nrun 100\n", "rot 90\npen 1\nrun 100\n"},
      {UnsavedAnswer::discard, true, "pen 1\nrun 100\n", "pen 1\nrun 100\n"},
      {UnsavedAnswer::cancel, false, "", "rot 90\npen 1\nrun 100\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.answer));
    Opened p(saved);
    QTest::keyClicks(&p.Editor(), "rot 90");
    QTest::keyClick(&p.Editor(), Qt::Key_Return);
    p.w.Record().unsavedAnswer = c.answer;
    p.w.Controls().command2->click();
    ASSERT_TRUE(p.Idle());
    EXPECT_EQ(p.w.Record().programAsked, std::vector<QString>{"unsaved " + p.program});
    EXPECT_EQ(p.Editor().toPlainText(), QString::fromUtf8(c.shown));
    EXPECT_EQ(p.window->HasUnsavedChanges(), !c.runs);
    if (c.runs) EXPECT_TRUE(SamePixels(p.w.Form().Session().Image(), HeadlessDrawing(c.drawn)));
    else EXPECT_TRUE(AllWhite(p.w.Form().Session().Image()));
  }
  Opened p(saved);
  p.w.Controls().command2->click();
  ASSERT_TRUE(p.Idle());
  EXPECT_TRUE(p.w.Record().programAsked.empty()) << "nothing to ask without changes";
}

// The first place on a small screen covers neither the drawing area nor
// the command display and lies wholly on the screen: beside the main
// window where there is room, else below; a remembered place on no screen
// is brought back.
TEST(ProgramPlace, FirstPlaceKeepsTheDrawingInViewOnSmallScreens) {
  struct Case {
    QRect screen;
    bool beside;
  };
  const QSize main(453, 406);
  for (Case c : {Case{{0, 0, 1280, 770}, true}, Case{{0, 0, 1366, 740}, true}, Case{{0, 0, 1024, 740}, false},
                 Case{{0, 28, 800, 572}, false}}) {
    QRect frame(c.screen.center() - QPoint(main.width() / 2, main.height() / 2), main);
    QRect keep(frame.left() + 9, frame.top() + 38, 433, 241);  // drawing area and command display
    QRect place = FirstPlace(c.screen, frame, keep, QSize(562, 510));
    std::string what = std::to_string(c.screen.width()) + "x" + std::to_string(c.screen.height());
    EXPECT_TRUE(c.screen.contains(place)) << what;
    EXPECT_FALSE(place.intersects(keep)) << what;
    EXPECT_GE(place.width(), kLeastWidth) << what;
    EXPECT_EQ(!place.intersects(frame), c.beside) << what;
  }
  const QList<QRect> screens{{0, 0, 1366, 768}};
  EXPECT_EQ(BroughtBack({100, 100, 560, 480}, screens, screens[0]), std::nullopt);
  std::optional<QRect> back = BroughtBack({1500, 200, 560, 480}, screens, screens[0]);
  ASSERT_TRUE(back);
  EXPECT_TRUE(screens[0].contains(*back));
  EXPECT_EQ(back->size(), QSize(560, 480));
  back = BroughtBack({2000, 900, 1920, 1080}, screens, screens[0]);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, screens[0]);
}

// On the real screen the program window's first place leaves the main
// window's drawing area and command display in view.
TEST(ProgramPlace, TheOpenedWindowLeavesTheDrawingInView) {
  Opened p("run 1\n");
  QRect screen = p.window->screen()->availableGeometry();
  const MainControls& c = p.w.Controls();
  QRect drawing(c.picture1->mapToGlobal(QPoint(0, 0)), c.picture1->size());
  QRect display(c.text1->mapToGlobal(QPoint(0, 0)), c.text1->size());
  EXPECT_FALSE(p.window->frameGeometry().intersects(drawing));
  EXPECT_FALSE(p.window->frameGeometry().intersects(display));
  EXPECT_TRUE(screen.contains(p.window->geometry()));
  EXPECT_GE(p.window->frameGeometry().width(), kLeastWidth);
}

}  // namespace
}  // namespace pz::test
