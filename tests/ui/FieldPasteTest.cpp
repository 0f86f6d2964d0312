// Pasting into a one-line field (the main window's fields, the program
// window's find field): another program's clipboard or selection (on X11,
// served here by an owner of the test's own) comes within its time limit
// through every way of pasting, or fails with 「クリップボードが応答しません」
// leaving the field as it was; the context menu opens without asking the
// clipboard; the window's own clipboard pastes as Qt pastes.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolTip>

#include "ui/ClipboardOwner.h"
#include "ui/UiSupport.h"

namespace pz::test {
namespace {

const QString kNoAnswer = QString::fromUtf8("クリップボードが応答しません");
const QString kTooMany = QString::fromUtf8("貼り付ける文字が多すぎるため、貼り付けませんでした");

// The field's context menu as a right click opens it.
QMenu* openMenu(QLineEdit& field) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), field.mapToGlobal(QPoint(2, 2)));
  QCoreApplication::sendEvent(&field, &event);
  for (QMenu* menu : field.findChildren<QMenu*>())
    if (menu->isVisible()) return menu;
  return nullptr;
}

void pasteFromMenu(QLineEdit& field) {
  QMenu* menu = openMenu(field);
  ASSERT_TRUE(menu);
  auto* paste = menu->findChild<QAction*>("edit-paste");
  ASSERT_TRUE(paste);
  EXPECT_TRUE(paste->isEnabled());
  menu->hide();  // as a click on the item hides the menu before it acts
  paste->trigger();
  menu->deleteLater();
}

struct Way {
  const char* name;
  const char* selection;  // what the owner owns
  std::function<void(QLineEdit&)> paste;
};

const Way kWays[] = {
    {"Ctrl+V", "CLIPBOARD", [](QLineEdit& f) { QTest::keyClick(&f, Qt::Key_V, Qt::ControlModifier); }},
    {"Shift+Insert", "CLIPBOARD", [](QLineEdit& f) { QTest::keyClick(&f, Qt::Key_Insert, Qt::ShiftModifier); }},
    {"the context menu", "CLIPBOARD", pasteFromMenu},
    {"the middle button", "PRIMARY", [](QLineEdit& f) { QTest::mouseClick(&f, Qt::MiddleButton); }},
};

struct OwnerCase {
  const char* name;
  ClipboardOwner::Serving serving;
  std::string text;
  QString field;  // the field afterwards
  QString note;   // empty: none
};

bool ownerTookOver(const char* selection) {
  return WaitFor([selection] {
    QClipboard* c = QGuiApplication::clipboard();
    return std::string(selection) == "PRIMARY" ? !c->ownsSelection() : !c->ownsClipboard();
  });
}

// Every way of pasting into a main window's field: the owner's text goes
// in (up to the field's maximum length, as any paste), a text beyond what
// the field could take is refused, an owner that never answers holds the
// window a little over two seconds at most and is named at the field.
TEST(FieldPaste, AnotherProgramsClipboardInTheMainWindow) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
  const OwnerCase cases[] = {
      {"whole", ClipboardOwner::Serving::whole, "12.5", "12.5", {}},
      {"beyond the maximum length", ClipboardOwner::Serving::whole, std::string(40'000, '7'),
       QString(32'767, '7'), {}},
      {"more than the field takes", ClipboardOwner::Serving::pieces, std::string(200'000, '7'), "", kTooMany},
      {"never answers", ClipboardOwner::Serving::silent, "12.5", "", kNoAnswer},
  };
  for (const Way& way : kWays) {
    for (const OwnerCase& c : cases) {
      SCOPED_TRACE(std::string(way.name) + ", " + c.name);
      TestWindow w;
      QLineEdit& field = *w.Controls().text2;
      field.setText({});
      field.setFocus();
      ClipboardOwner owner(c.text, c.serving, way.selection);
      ASSERT_TRUE(owner.Ready());
      ASSERT_TRUE(ownerTookOver(way.selection));
      QToolTip::hideText();
      QElapsedTimer clock;
      clock.start();
      way.paste(field);
      EXPECT_LT(clock.elapsed(), 2500);
      EXPECT_EQ(field.text(), c.field);
      if (!c.note.isEmpty()) {
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), c.note);
      }
    }
  }
}

// The context menu of a field opens at once whoever owns the clipboard,
// with Qt's items in Japanese; the find field's menu and the editor's
// middle button take the time limit too, their note in the status line.
TEST(FieldPaste, MenuFindFieldAndEditorWithASilentOwner) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
  TestWindow w;
  QLineEdit& field = *w.Controls().text5;
  field.setText("a.txt");
  {
    ClipboardOwner owner("x", ClipboardOwner::Serving::silent);
    ASSERT_TRUE(owner.Ready());
    ASSERT_TRUE(ownerTookOver("CLIPBOARD"));
    QElapsedTimer clock;
    clock.start();
    QMenu* menu = openMenu(field);
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_TRUE(menu);
    EXPECT_EQ(MenuItems(*menu), JapaneseFieldMenu());
    menu->close();
  }
  w.Controls().text5->setText(w.Program("p.txt", "run 1"));
  Press(w.Form(), Qt::Key_F2);
  ProgramWindow* p = w.Form().Program();
  ASSERT_TRUE(p);
  ASSERT_TRUE(QTest::qWaitForWindowActive(p));
  for (const char* selection : {"CLIPBOARD", "PRIMARY"}) {
    SCOPED_TRACE(selection);
    ClipboardOwner owner("pen 1", ClipboardOwner::Serving::silent, selection);
    ASSERT_TRUE(owner.Ready());
    ASSERT_TRUE(ownerTookOver(selection));
    QElapsedTimer clock;
    clock.start();
    p->SetStatus({});
    if (std::string(selection) == "CLIPBOARD") {
      Press(*p, Qt::Key_F, Qt::ControlModifier);
      auto* find = p->findChild<QLineEdit*>("findField");
      ASSERT_TRUE(find);
      pasteFromMenu(*find);
      EXPECT_EQ(find->text(), "");
    } else {
      QWidget* view = p->Editor().viewport();
      QTest::mouseClick(view, Qt::MiddleButton, {}, QPoint(view->width() / 2, 5));
      EXPECT_EQ(p->Editor().toPlainText(), "run 1");
    }
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_EQ(p->Status(), kNoAnswer);
  }
}

// The window's own clipboard (and every platform without X) pastes as Qt
// pastes: the paste keys and the context menu alike, up to the field's
// maximum length.
TEST(FieldPaste, OwnClipboard) {
  const struct {
    const char* name;
    QString copied;
    QString field;
  } cases[] = {
      {"a number", "12.5", "12.5"},
      {"beyond the maximum length", QString(40'000, '7'), QString(32'767, '7')},
  };
  for (const auto& c : cases) {
    for (const Way& way : kWays) {
      if (std::string(way.selection) != "CLIPBOARD") continue;
      SCOPED_TRACE(std::string(way.name) + ", " + c.name);
      TestWindow w;
      QLineEdit& field = *w.Controls().text3;
      field.setText({});
      QGuiApplication::clipboard()->setText(c.copied);
      way.paste(field);
      EXPECT_EQ(field.text(), c.field);
    }
  }
  QGuiApplication::clipboard()->clear();
}

}  // namespace
}  // namespace pz::test
