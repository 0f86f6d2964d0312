// The program window: opened from the main window on the file named in its
// file name field, its title, where it stands, and when a new name takes
// effect in it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>

#include "ui/UiSupport.h"

namespace pz::test {
namespace {

QString title(const char* name) { return QString::fromUtf8("プログラム - ") + QString::fromUtf8(name); }

QString shownText(TestWindow& w) { return w.Form().Program()->Editor().toPlainText(); }


// Opens the program window with F2 from the main window.
void pressF2(TestWindow& w) { Press(w.Form(), Qt::Key_F2); }

struct OpeningWay {
  const char* name;
  std::function<void(TestWindow&)> open;
};

// F2 and the popup's third item open the window on the file named in the
// field (a bare name found beside the application, as a run finds it);
// opening again raises the same window.
TEST(ProgramWindowOpening, F2AndPopupOpenTheNamedFile) {
  std::vector<OpeningWay> ways = {
      {"F2", pressF2},
      {"popup", [](TestWindow& w) { w.Controls().mnPicProgram->trigger(); }},
  };
  for (const OpeningWay& way : ways) {
    SCOPED_TRACE(way.name);
    TestWindow w;
    w.Program("demo1.txt", "pen 1\nrun 100\n");
    EXPECT_EQ(w.Form().Program(), nullptr);
    way.open(w);
    ProgramWindow* shown = w.Form().Program();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->windowTitle(), title("demo1.txt"));
    EXPECT_EQ(shownText(w), "pen 1\nrun 100\n");
    EXPECT_TRUE(QTest::qWaitForWindowActive(shown));

    w.Form().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w.Form()));
    way.open(w);
    EXPECT_EQ(w.Form().Program(), shown);
    EXPECT_TRUE(QTest::qWaitForWindowActive(shown));
    EXPECT_EQ(QApplication::topLevelWidgets().count(shown), 1);
  }
}

// The title gains "*" while the text has unsaved changes.
TEST(ProgramWindowTitle, MarksUnsavedChanges) {
  TestWindow w;
  w.Program("demo1.txt", "run 1\n");
  pressF2(w);
  ProgramWindow& p = *w.Form().Program();
  QTest::keyClicks(&p.Editor(), "pen 1,");
  EXPECT_EQ(p.windowTitle(), "*" + title("demo1.txt"));
  Press(p, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(p.windowTitle(), title("demo1.txt"));
}

struct NameTrigger {
  const char* name;
  std::function<void(TestWindow&, const QString& path)> act;
};

// A name typed into the field takes effect when F2, F5 or a confirmed 開く
// says so, never at each keystroke.
TEST(ProgramWindowName, TakesEffectOnF2F5AndOpenOnly) {
  std::vector<NameTrigger> triggers = {
      {"F2", [](TestWindow& w, const QString&) { pressF2(w); }},
      {"F5", [](TestWindow& w, const QString&) { Press(w.Form(), Qt::Key_F5); }},
      {"open", [](TestWindow& w, const QString& path) {
         w.Record().openAnswer = path;
         w.Controls().command1->click();
       }},
  };
  for (const NameTrigger& trigger : triggers) {
    SCOPED_TRACE(trigger.name);
    TestWindow w;
    w.Program("demo1.txt", "run 1\n");
    QString other = w.Program("other.txt", "rot 90\n");
    pressF2(w);
    w.Controls().text5->clear();
    QTest::keyClicks(w.Controls().text5, other);
    EXPECT_EQ(shownText(w), "run 1\n");
    trigger.act(w, other);
    EXPECT_EQ(shownText(w), "rot 90\n");
    EXPECT_EQ(w.Form().Program()->windowTitle(), QString::fromUtf8("プログラム - ") + other);
    WaitFor([&] { return !w.Running(); });
  }
}

// With the program window closed the main window's name field, run and
// open dialog are as without it.
TEST(ProgramWindowName, ClosedWindowTakesNoName) {
  TestWindow w;
  w.Program("demo1.txt", "run 1\n");
  QString other = w.Program("other.txt", "rot 90\n");
  pressF2(w);
  w.Form().Program()->close();
  w.RunToEnd(other);
  EXPECT_EQ(w.Controls().text4->text(), "90.00");
  EXPECT_EQ(shownText(w), "run 1\n");
  pressF2(w);
  EXPECT_EQ(shownText(w), "rot 90\n");
}

// The first time the window stands beside the main window; then it comes
// back where the user left it, in a window of a later session too.
TEST(ProgramWindowPlace, BesideTheMainWindowThenWhereItWasLeft) {
  QRect kept;
  QByteArray settings;
  {
    TestWindow w;
    QRect screen = w.Form().screen()->availableGeometry();
    w.Form().move(screen.topLeft());
    pressF2(w);
    ProgramWindow& p = *w.Form().Program();
    if (screen.width() >= w.Form().frameGeometry().width() + p.frameGeometry().width()) {
      EXPECT_GT(p.frameGeometry().left(), w.Form().frameGeometry().right());
    }
    EXPECT_TRUE(screen.contains(p.geometry()));
    p.setGeometry(p.x() + 10, p.y() + 20, 500, 300);
    kept = p.geometry();
    p.close();
    settings = w.Settings();
    ASSERT_FALSE(settings.isEmpty());
  }
  TestWindow later;
  ASSERT_TRUE(later.SetSettings(settings));
  pressF2(later);
  QRect restored = later.Form().Program()->geometry();
  EXPECT_EQ(restored.size(), kept.size());
  // The offscreen platform's frame sets a restored window a pixel or two off.
  EXPECT_LE((restored.topLeft() - kept.topLeft()).manhattanLength(), 4);
}

}  // namespace
}  // namespace pz::test
