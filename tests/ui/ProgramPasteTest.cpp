// Pasting into the program window: a paste that would take the text beyond
// what the editor edits (2 MB, 10,000 characters a line) is refused with a
// note in the status line, and a paste from another program's clipboard
// (on X11, served here by an owner of the test's own) comes within its time
// limit or fails with 「クリップボードが応答しません」, in the editor and in the
// find field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>

#include "ui/ClipboardOwner.h"
#include "ui/UiSupport.h"

namespace pz::test {
namespace {

ProgramWindow& openWindow(TestWindow& w, const QString& path) {
  w.Controls().text5->setText(path);
  Press(w.Form(), Qt::Key_F2);
  ProgramWindow* p = w.Form().Program();
  if (!p) throw std::runtime_error("no program window");
  if (!QTest::qWaitForWindowActive(p)) ADD_FAILURE() << "the program window never became active";
  return *p;
}

void paste(ProgramWindow& p) { Press(p, Qt::Key_V, Qt::ControlModifier); }

const QString kTooLarge = QString::fromUtf8("貼り付けると 2 MB を超えるため、貼り付けませんでした");
const QString kLineTooLong = QString::fromUtf8("貼り付けると 1 行が 10,000 文字を超えるため、貼り付けませんでした");

struct PasteCase {
  const char* name;
  std::string file;
  // The cursor (and selection) before the paste, in the editor's text.
  std::function<void(QTextCursor&)> place;
  QString pasted;
  QString refusal;  // empty: the paste goes in
};

void lineEnd(QTextCursor& c) { c.movePosition(QTextCursor::EndOfBlock); }

// The window's own clipboard: a paste beyond the limits leaves the text as
// it was and says why; one within them goes in whole.
TEST(ProgramPaste, RefusedBeyondTheEditorsLimits) {
  QString shortLines;
  for (int i = 0; i < 400'000; ++i) shortLines += "run 1\n";
  const std::string nearlyLong = "' " + std::string(9'988, 'a') + "\nrun 1\n";  // line 1: 9,990 characters
  const PasteCase cases[] = {
      {"5,000,000 characters", "run 1\n", lineEnd, QString(5'000'000, 'a'), kTooLarge},
      {"over 2 MB of short lines", "run 1\n", lineEnd, shortLines, kTooLarge},
      {"a line past 10,000 characters", nearlyLong, lineEnd, QString(11, 'b'), kLineTooLong},
      {"a line of 10,000 characters", nearlyLong, lineEnd, QString(10, 'b'), {}},
      {"the last pasted line joins a long line", nearlyLong,
       [](QTextCursor& c) { c.movePosition(QTextCursor::StartOfBlock); }, "run 2\n" + QString(11, 'b'), kLineTooLong},
      {"a long line replaced by the paste", nearlyLong,
       [](QTextCursor& c) {
         c.movePosition(QTextCursor::StartOfBlock);
         c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
       },
       QString(9'000, 'b'), {}},
      {"separators of a text document", "run 1\n", lineEnd, QString::fromUtf8("\r\n' a\u2029b\r\nrun 2"), {}},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w;
    ProgramWindow& p = openWindow(w, w.Program("p.txt", c.file));
    QTextCursor cursor(p.Editor().document());
    c.place(cursor);
    p.Editor().setTextCursor(cursor);
    QString before = p.Editor().TextWithLineEnds(LineEnd::lf);
    int from = cursor.selectionStart(), to = cursor.selectionEnd();
    QGuiApplication::clipboard()->setText(c.pasted);
    paste(p);
    EXPECT_EQ(p.Status(), c.refusal);
    if (!c.refusal.isEmpty()) {
      EXPECT_EQ(p.Editor().TextWithLineEnds(LineEnd::lf), before);
      EXPECT_FALSE(p.Editor().document()->isModified());
      continue;
    }
    QString expected = before;
    QString pasted = c.pasted;
    pasted.replace("\r\n", "\n");
    expected.replace(from, to - from, pasted);
    EXPECT_EQ(p.Editor().TextWithLineEnds(LineEnd::lf), expected);
  }
  QGuiApplication::clipboard()->clear();
}

struct OwnerCase {
  const char* name;
  ClipboardOwner::Serving serving;
  std::string text;
  QString status;  // the status line afterwards: empty when the text went in
};

// Another program's clipboard: its text comes whole or in pieces, mapped as
// any paste is; a text beyond 2 MB is refused; an owner that never answers,
// or stops in the middle, leaves the text as it was and is named so.
TEST(ProgramPaste, AnotherProgramsClipboard) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
  std::string pieces;
  while (pieces.size() < 1'000'000) pieces += "run 1\n";
  std::string tooLarge;
  while (tooLarge.size() < 3'000'000) tooLarge += "run 1\n";
  const OwnerCase cases[] = {
      {"whole", ClipboardOwner::Serving::whole, "pen 1\r\n' a\xE2\x80\xA9" "b\r\n", {}},
      {"in pieces", ClipboardOwner::Serving::pieces, pieces, {}},
      {"too large", ClipboardOwner::Serving::pieces, tooLarge, kTooLarge},
      {"never answers", ClipboardOwner::Serving::silent, "pen 1\n",
       QString::fromUtf8("クリップボードが応答しません")},
      {"stops in the middle", ClipboardOwner::Serving::stops, pieces,
       QString::fromUtf8("クリップボードが応答しません")},
  };
  for (const OwnerCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w;
    ProgramWindow& p = openWindow(w, w.Program("p.txt", "run 1"));
    ClipboardOwner owner(c.text, c.serving);
    ASSERT_TRUE(owner.Ready());
    ASSERT_TRUE(WaitFor([] { return !QGuiApplication::clipboard()->ownsClipboard(); }));
    paste(p);
    EXPECT_EQ(p.Status(), c.status);
    QString text = p.Editor().TextWithLineEnds(LineEnd::lf);
    if (c.serving == ClipboardOwner::Serving::whole || c.serving == ClipboardOwner::Serving::silent) {
      p.SetStatus({});
      Press(p, Qt::Key_F, Qt::ControlModifier);
      auto* field = p.findChild<QLineEdit*>("findField");
      ASSERT_TRUE(field->hasFocus());
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(p.Status(), c.status) << "the find field";
      EXPECT_EQ(field->text(), c.status.isEmpty() ? "pen 1" : "");
    }
    if (!c.status.isEmpty()) {
      EXPECT_EQ(text, "run 1");
      continue;
    }
    QString expected = QString::fromUtf8(c.text);
    expected.replace("\r\n", "\n");
    EXPECT_EQ(text, expected + "run 1");
  }
}

}  // namespace
}  // namespace pz::test
