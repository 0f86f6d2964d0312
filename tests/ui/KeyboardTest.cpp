// The drawing area from the keyboard: Ctrl+C copies, Ctrl+S saves, and
// Shift+F10 or the Menu key opens its popup at its top-left corner, while it
// has the focus and no run goes on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>

#include "ui/UiSupport.h"

namespace pz::test {
namespace {

const char* const kDrawn = "pen 1\nrot 30\nrun 1500\n";

// Gives `widget` the focus and waits until it has it.
void focus(QWidget* widget) {
  widget->setFocus();
  ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == widget; }));
}

// The clipboard emptied of any image, so that a copy can be told apart.
void clearClipboard() { QGuiApplication::clipboard()->setText("not a drawing"); }

TEST(Keyboard, CopyAndSaveKeysWorkOnlyOnTheDrawingArea) {
  struct Case {
    const char* focused;
    QKeyCombination key;
    bool copies;
    bool saves;
  };
  const Case cases[] = {
      {"Picture1", Qt::CTRL | Qt::Key_C, true, false},
      {"Picture1", Qt::CTRL | Qt::Key_S, false, true},
      {"Text5", Qt::CTRL | Qt::Key_C, false, false},  // the field copies its own text
      {"Text5", Qt::CTRL | Qt::Key_S, false, false},
      {"Command2", Qt::CTRL | Qt::Key_S, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.focused) + " " + QKeySequence(c.key).toString().toStdString());
    TestWindow w;
    w.RunToEnd(w.Program("p.txt", kDrawn));
    clearClipboard();
    auto* target = w.Form().findChild<QWidget*>(c.focused);
    focus(target);
    QTest::keyClick(target, c.key.key(), c.key.keyboardModifiers());
    QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(!copied.isNull() && SamePixels(copied, HeadlessDrawing(kDrawn)), c.copies);
    EXPECT_EQ(w.Record().events == std::vector<std::string>{"save"}, c.saves);
    EXPECT_FALSE(w.Controls().mnPic->isVisible());
  }
}

// Save by key goes where the dialog says, as from the popup.
TEST(Keyboard, SaveKeyWritesTheChosenFile) {
  TestWindow w;
  TempFolder out;
  w.RunToEnd(w.Program("p.txt", kDrawn));
  QString png = QString::fromStdString(out.Path() + "/key.png");
  w.Record().saveAnswer = png;
  focus(w.Controls().picture1);
  QTest::keyClick(w.Controls().picture1, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(SamePixels(QImage(png), HeadlessDrawing(kDrawn)));
}

TEST(Keyboard, PopupKeysOpenTheMenuAtTheAreasTopLeft) {
  for (QKeyCombination key : {QKeyCombination(Qt::SHIFT | Qt::Key_F10), QKeyCombination(Qt::Key_Menu)}) {
    SCOPED_TRACE(QKeySequence(key).toString().toStdString());
    TestWindow w;
    const MainControls& c = w.Controls();
    focus(c.picture1);
    QTest::keyClick(c.picture1, key.key(), key.keyboardModifiers());
    ASSERT_TRUE(WaitFor([&] { return c.mnPic->isVisible(); }));
    EXPECT_EQ(c.mnPic->geometry().topLeft(), c.picture1->mapToGlobal(QPoint(0, 0)));
    c.mnPic->close();
    focus(c.text1);
    QTest::keyClick(c.text1, key.key(), key.keyboardModifiers());
    QTest::qWait(100);
    EXPECT_FALSE(c.mnPic->isVisible()) << "opened from the command display";
  }
}

TEST(Keyboard, PopupItemsShowTheirShortcuts) {
  TestWindow w;
  const MainControls& c = w.Controls();
  EXPECT_EQ(c.mnPicCopy->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
  EXPECT_EQ(c.mnPicSave->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  for (QAction* item : {c.mnPicCopy, c.mnPicSave}) EXPECT_TRUE(item->isShortcutVisibleInContextMenu());
}

// While a run goes on the keys do nothing, like the disabled popup.
TEST(Keyboard, KeysDoNothingDuringARun) {
  TestWindow w;
  QString endless = w.Program("loop.txt", "pen 1\n:top\nrot ++1\nrun 10\ngoto :top\n");
  w.Controls().text5->setText(endless);
  w.Controls().command2->click();
  ASSERT_TRUE(w.Running());
  clearClipboard();
  focus(w.Controls().picture1);
  for (QKeyCombination key : {Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_S, Qt::SHIFT | Qt::Key_F10})
    QTest::keyClick(w.Controls().picture1, key.key(), key.keyboardModifiers());
  QTest::qWait(100);
  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
  EXPECT_TRUE(w.Record().events.empty());
  EXPECT_FALSE(w.Controls().mnPic->isVisible());
  w.Controls().command2->click();
  EXPECT_TRUE(WaitFor([&] { return !w.Running(); }));
}

}  // namespace
}  // namespace pz::test
