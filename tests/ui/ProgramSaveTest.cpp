// Saving from the program window: the file's encoding and line ends kept
// byte for byte, nothing written for unchanged text, UTF-8 offered where
// Shift_JIS cannot hold the text, the unsaved-changes question, failed
// saves, new files and files too large to edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTest>
#include <QTextBlock>
#include <filesystem>
#include <sys/stat.h>

#include "ui/UiSupport.h"

namespace pz::test {
namespace {

// Names `path` in the file name field and opens the program window with F2.
ProgramWindow& openWindow(TestWindow& w, const QString& path) {
  w.Controls().text5->setText(path);
  Press(w.Form(), Qt::Key_F2);
  ProgramWindow* p = w.Form().Program();
  if (!p) throw std::runtime_error("no program window");
  return *p;
}

std::string bytesOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll().toStdString();
}

ino_t inodeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Moves the cursor to the start of line 2 with the keyboard.
void toSecondLine(ProgramWindow& p) {
  Press(p, Qt::Key_Home, Qt::ControlModifier);
  Press(p, Qt::Key_Down);
}

void typeIn(ProgramWindow& p, const QString& text) {
  p.activateWindow();
  if (!QTest::qWaitForWindowActive(&p)) ADD_FAILURE() << "the program window never became active";
  QTest::keyClicks(&p.Editor(), text);
}

void save(ProgramWindow& p) { Press(p, Qt::Key_S, Qt::ControlModifier); }

bool marked(ProgramWindow& p) { return p.windowTitle().startsWith('*'); }

// Three lines in an encoding: a comment with Japanese text, two statements.
struct Encoding {
  const char* name;
  std::string bom, comment;  // the comment line's bytes in the encoding
};

const std::vector<Encoding> kEncodings = {
    {"UTF-8", "", "' 日本語"},
    {"UTF-8 with BOM", "\xEF\xBB\xBF", "' 日本語"},
    {"Shift_JIS", "", "' \x93\xFA\x96\x7B\x8C\xEA"},  // 日本語, each of a single code
};

struct Ends {
  const char* name;
  std::string first, second, last;  // after lines 1, 2 and 3 ("" for none)
};

const std::vector<Ends> kEnds = {
    {"LF", "\n", "\n", "\n"},         {"CR LF", "\r\n", "\r\n", "\r\n"}, {"CR", "\r", "\r", "\r"},
    {"mixed", "\r\n", "\n", "\r\n"},  {"no last end", "\n", "\n", ""},
};

// Typing into line 2 and saving changes exactly those bytes; typing it
// back and saving writes nothing; a new line takes the usual line end.
TEST(ProgramSave, KeepsEncodingAndLineEndsByteForByte) {
  for (const Encoding& e : kEncodings) {
    for (const Ends& n : kEnds) {
      SCOPED_TRACE(std::string(e.name) + ", " + n.name);
      TestWindow w;
      auto file = [&](const std::string& second) {
        return e.bom + e.comment + n.first + second + n.second + "rot 90" + n.last;
      };
      QString path = w.Program("p.txt", file("run 100"));
      ProgramWindow& p = openWindow(w, path);
      toSecondLine(p);
      typeIn(p, "X");
      save(p);
      EXPECT_EQ(bytesOf(path), file("Xrun 100"));
      EXPECT_FALSE(marked(p));

      ino_t written = inodeOf(path);
      Press(p, Qt::Key_Backspace);
      typeIn(p, "X");
      EXPECT_TRUE(marked(p));
      save(p);
      EXPECT_EQ(inodeOf(path), written) << "the same text was written again";
      EXPECT_FALSE(marked(p));

      if (n.first != n.second) continue;  // which line keeps its end when one is split is the editor's affair
      Press(p, Qt::Key_End);
      Press(p, Qt::Key_Return);
      typeIn(p, "pen 1");
      save(p);
      EXPECT_EQ(bytesOf(path), file("Xrun 100" + n.second + "pen 1"));
    }
  }
}

struct Kept {
  const char* name;
  std::string bytes;  // the file: a comment line, then "run 1"
  QString text;       // its text, the lines joined by LF
  std::string second; // the bytes before "run 1" of line 2
};

// The lines of `bytes` as a run ends them: LF, CR LF and CR.
int runLines(const std::string& bytes) {
  int lines = 1;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    if (bytes[i] == '\n' || bytes[i] == '\r') ++lines;
  }
  return lines;
}

// Characters that a text document takes for breaks (U+2028, U+2029, U+FDD0,
// U+FDD1), and the editor's own stand-ins for them typed or found in a file,
// stay the characters they are: the editor has one line for each of the
// run's, a copy gives the program's own text, and an edit, a cut and paste
// of the whole text and a typed stand-in each save exactly the bytes meant.
TEST(ProgramSave, KeepsEveryCharacterByteForByte) {
  const QString standIn = QString(QChar(0xF8F2));  // what the editor shows for U+2029
  const std::vector<Kept> cases = {
      {"paragraph separator", "' a\xE2\x80\xA9" "b\nrun 1\n", QString::fromUtf8("' a\u2029b\nrun 1\n"), ""},
      {"line separator", "' a\xE2\x80\xA8" "b\nrun 1\n", QString::fromUtf8("' a\u2028b\nrun 1\n"), ""},
      {"frame marks", "' \xEF\xB7\x90x\xEF\xB7\x91\nrun 1", QString::fromUtf8("' \uFDD0x\uFDD1\nrun 1"), ""},
      {"the stand-ins themselves", "' \xEF\xA3\xB0\xEF\xA3\xB2\xEF\xA3\xB4\xEF\xA3\xB0\nrun 1\n",
       QString::fromUtf8("' \uF8F0\uF8F2\uF8F4\uF8F0\nrun 1\n"), ""},
      {"escape before a separator", "' \xEF\xA3\xB0\xE2\x80\xA9\xEF\xA3\xB0\nrun 1\n",
       QString::fromUtf8("' \uF8F0\u2029\uF8F0\nrun 1\n"), ""},
      {"in a statement, CR LF, BOM", "\xEF\xBB\xBF' x\r\n\xE2\x80\xA9, run 1\r\n",
       QString::fromUtf8("' x\n\u2029, run 1\n"), "\xE2\x80\xA9, "},
      {"CR", "' \xE2\x80\xA9\rrun 1\r", QString::fromUtf8("' \u2029\nrun 1\n"), ""},
      {"Shift_JIS with user-defined characters", "' \xF0\x40\x93\xFA\xF9\xFC\r\nrun 1\r\n",
       QString::fromUtf8("' \uE000\u65E5\uE757\nrun 1\n"), ""},
  };
  for (const Kept& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w;
    QString path = w.Program("p.txt", c.bytes);
    ProgramWindow& p = openWindow(w, path);
    EXPECT_EQ(p.Editor().blockCount(), runLines(c.bytes));
    QStringList lines;
    for (QTextBlock b = p.Editor().document()->firstBlock(); b.isValid(); b = b.next())
      lines.push_back(ProgramEditor::LineText(b));
    EXPECT_EQ(lines.join('\n'), c.text);

    Press(p, Qt::Key_A, Qt::ControlModifier);
    Press(p, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.text);

    auto withX = [&](const std::string& typed) {
      std::string bytes = c.bytes;
      std::size_t at = bytes.find(c.second + "run 1");
      return bytes.insert(at, typed);
    };
    toSecondLine(p);
    typeIn(p, "X");
    save(p);
    EXPECT_EQ(bytesOf(path), withX("X"));

    Press(p, Qt::Key_A, Qt::ControlModifier);
    Press(p, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(p.Editor().toPlainText(), "");
    Press(p, Qt::Key_V, Qt::ControlModifier);
    save(p);
    EXPECT_EQ(bytesOf(path), withX("X")) << "a cut and paste of the whole text changed it";

    if (c.bytes.front() != '\'' || c.name == std::string("Shift_JIS with user-defined characters")) continue;
    toSecondLine(p);
    Press(p, Qt::Key_Delete);
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, standIn);
    QApplication::sendEvent(&p.Editor(), &typed);
    save(p);
    EXPECT_EQ(bytesOf(path), withX("\xEF\xA3\xB2")) << "a typed stand-in became another character";
  }
}

// A program file reached through a link is saved into the file the link
// names; the link stays, and the file keeps its permissions.
TEST(ProgramSave, LinkLeadsToTheFileItNames) {
  TestWindow w;
  QString target = w.Program("target.txt", "run 1\n");
  QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
  QString link = QString::fromStdString(w.App().Path() + "/link.txt");
  ASSERT_TRUE(QFile::link(target, link));
  ProgramWindow& p = openWindow(w, link);
  typeIn(p, "pen 1,");
  save(p);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(bytesOf(target), "pen 1,run 1\n");
  EXPECT_EQ(QFile::permissions(target), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                            QFileDevice::WriteUser | QFileDevice::ReadGroup);
}

// A file is never written when its text was not changed, not even by Ctrl+S.
TEST(ProgramSave, UnchangedTextIsNotWritten) {
  TestWindow w;
  QString path = w.Program("p.txt", "run 1\r\n");
  ino_t before = inodeOf(path);
  ProgramWindow& p = openWindow(w, path);
  save(p);
  EXPECT_EQ(inodeOf(path), before);
  EXPECT_TRUE(w.Record().programAsked.empty());
}

struct Unfaithful {
  const char* name;
  std::string bytes;  // a Shift_JIS file
  QString typed;      // what the user adds at the start of line 2
  QString utf8Text;   // the text as UTF-8 after "yes"
};

// Where the text cannot go back to Shift_JIS exactly, the save asks to use
// UTF-8: "no" writes nothing and keeps the changes, "yes" writes UTF-8 with
// the file's line ends.
TEST(ProgramSave, OffersUtf8WhereShiftJisCannotHoldTheText) {
  std::vector<Unfaithful> cases = {
      {"duplicate code", "' \x87\x9A\r\nrun 1\r\n", "X", QString::fromUtf8("' ∵\r\nXrun 1\r\n")},
      {"byte that is no character", "' \x93\xFA\xFF\r\nrun 1\r\n", "X", QString::fromUtf8("' 日\uFFFD\r\nXrun 1\r\n")},
      {"character without a code", "' \x93\xFA\r\nrun 1\r\n", QString::fromUtf8("😀"),
       QString::fromUtf8("' 日\r\n😀run 1\r\n")},
      {"character written as another one", "' \x93\xFA\r\nrun 1\r\n", QString::fromUtf8("〜"),
       QString::fromUtf8("' 日\r\n〜run 1\r\n")},
      {"BOM before Shift_JIS", "\xEF\xBB\xBF' \x93\xFA\r\nrun 1\r\n", "X", QString::fromUtf8("' 日\r\nXrun 1\r\n")},
  };
  for (const Unfaithful& c : cases) {
    for (bool yes : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (yes ? ", yes" : ", no"));
      TestWindow w;
      w.Record().utf8Answer = yes;
      QString path = w.Program("sj.txt", c.bytes);
      ProgramWindow& p = openWindow(w, path);
      toSecondLine(p);
      p.Editor().insertPlainText(c.typed);
      save(p);
      bool unreadable = c.utf8Text.contains(QChar::ReplacementCharacter);
      EXPECT_EQ(w.Record().programAsked, std::vector<QString>{(unreadable ? "utf8 unreadable " : "utf8 ") + path});
      EXPECT_EQ(bytesOf(path), yes ? c.utf8Text.toUtf8().toStdString() : c.bytes);
      EXPECT_EQ(marked(p), !yes);
      if (!yes) continue;
      typeIn(p, "Y");
      save(p);
      EXPECT_EQ(w.Record().programAsked.size(), 1u) << "once UTF-8, the file stays UTF-8";
    }
  }
}

struct Trigger {
  const char* name;
  std::function<void(TestWindow&, ProgramWindow&, const QString& other)> act;
};

// The question about unsaved changes, when a new name takes effect and when
// either window closes: 保存 saves and goes on, 破棄 goes on without saving,
// キャンセル keeps the text, the file and the windows, and starts nothing.
TEST(ProgramUnsaved, EachAnswerOfTheQuestion) {
  std::vector<Trigger> triggers = {
      {"new name", [](TestWindow& w, ProgramWindow&, const QString& other) {
         w.Controls().text5->setText(other);
         Press(w.Form(), Qt::Key_F5);
       }},
      {"program window closes", [](TestWindow&, ProgramWindow& p, const QString&) { p.close(); }},
      {"main window closes", [](TestWindow& w, ProgramWindow&, const QString&) { w.Form().close(); }},
  };
  for (const Trigger& t : triggers) {
    for (UnsavedAnswer answer : {UnsavedAnswer::save, UnsavedAnswer::discard, UnsavedAnswer::cancel}) {
      SCOPED_TRACE(std::string(t.name) + " " + std::to_string(int(answer)));
      TestWindow w;
      w.Record().unsavedAnswer = answer;
      QString path = w.Program("first.txt", "run 1\n");
      QString other = w.Program("other.txt", "rot 90\n");
      ProgramWindow& p = openWindow(w, path);
      typeIn(p, "pen 1,");
      t.act(w, p, other);
      WaitFor([&] { return !w.Running(); });
      EXPECT_EQ(w.Record().programAsked, std::vector<QString>{"unsaved " + path});
      bool cancelled = answer == UnsavedAnswer::cancel;
      EXPECT_EQ(bytesOf(path), answer == UnsavedAnswer::save ? "pen 1,run 1\n" : "run 1\n");
      EXPECT_EQ(marked(p), cancelled);
      if (std::string(t.name) == "new name") {
        EXPECT_EQ(p.Editor().toPlainText(), cancelled ? "pen 1,run 1\n" : "rot 90\n");
        EXPECT_EQ(w.Controls().text5->text(), other);
        EXPECT_EQ(p.Name(), cancelled ? path : other);
        EXPECT_EQ(w.Controls().text4->text(), cancelled ? "0.00" : "90.00") << "the run starts only after the answer";
      } else {
        EXPECT_EQ(p.isVisible(), cancelled);
        if (std::string(t.name) == "main window closes") {
          EXPECT_EQ(w.Form().isVisible(), cancelled);
        }
      }
    }
  }
}

struct Failure {
  const char* name;
  std::function<void(const QString& path)> breakIt;  // after the file was opened
};

// A save that fails says so and keeps the text with its changes.
TEST(ProgramSave, FailureIsToldAndTheTextKept) {
  std::vector<Failure> failures = {
      {"read-only file", [](const QString& path) { QFile::setPermissions(path, QFileDevice::ReadOwner); }},
      {"folder gone", [](const QString& path) {
         std::filesystem::remove_all(std::filesystem::path(path.toStdString()).parent_path());
       }},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    TestWindow w;
    TempFolder folder;
    std::filesystem::create_directory(folder.Path() + "/sub");
    QString path = QString::fromStdString(folder.Write("sub/p.txt", "run 1\n"));
    ProgramWindow& p = openWindow(w, path);
    typeIn(p, "pen 1,");
    f.breakIt(path);
    save(p);
    ASSERT_EQ(w.Record().programAsked.size(), 1u);
    EXPECT_TRUE(w.Record().programAsked[0].startsWith(QString::fromUtf8("message 「") + path + "」"))
        << w.Record().programAsked[0].toStdString();
    EXPECT_EQ(p.Editor().toPlainText(), "pen 1,run 1\n");
    EXPECT_TRUE(marked(p));
    EXPECT_NE(bytesOf(path), "pen 1,run 1\n");
  }
}

// 名前を付けて保存 writes the text in the file's own form under the new
// name, which the window and the file name field then hold; a cancel
// writes nothing.
TEST(ProgramSave, SaveAsWritesTheNewFileInTheSameForm) {
  TestWindow w;
  std::string original = "' \x93\xFA\r\nrun 1\r\n";
  QString path = w.Program("sj.txt", original);
  QString copy = QString::fromStdString(w.App().Path() + "/copy.txt");
  ProgramWindow& p = openWindow(w, path);
  Press(p, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(w.Record().programAsked, std::vector<QString>{"saveas " + path});
  EXPECT_FALSE(QFile::exists(copy));

  w.Record().saveAsAnswer = copy;
  toSecondLine(p);
  typeIn(p, "X");
  Press(p, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(bytesOf(copy), "' \x93\xFA\r\nXrun 1\r\n");
  EXPECT_EQ(bytesOf(path), original);
  EXPECT_EQ(p.windowTitle(), QString::fromUtf8("プログラム - ") + copy);
  EXPECT_EQ(w.Controls().text5->text(), copy);

  typeIn(p, "Z");
  Press(w.Form(), Qt::Key_F2);
  EXPECT_EQ(w.Record().programAsked.size(), 2u) << "F2 keeps the file saved under its new name";
  EXPECT_TRUE(p.Editor().toPlainText().contains('Z'));
}

// F5 in the program window saves the changes, then runs as 実行 does; a save
// that fails starts nothing.
TEST(ProgramSave, F5SavesThenRuns) {
  for (bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "saved" : "not saved");
    TestWindow w;
    QString path = w.Program("p.txt", "run 1\n");
    ProgramWindow& p = openWindow(w, path);
    typeIn(p, "rot 30,");
    if (!writable) QFile::setPermissions(path, QFileDevice::ReadOwner);
    Press(p, Qt::Key_F5);
    WaitFor([&] { return !w.Running(); });
    EXPECT_EQ(bytesOf(path), writable ? "rot 30,run 1\n" : "run 1\n");
    EXPECT_EQ(w.Controls().text4->text(), writable ? "30.00" : "0.00");
    EXPECT_EQ(w.Controls().text3->text(), writable ? "0.87" : "0.00");
  }
}

// A file that does not exist opens empty; Ctrl+S creates it.
TEST(ProgramSave, MissingFileIsCreatedBySaving) {
  TestWindow w;
  TempFolder folder;
  QString path = QString::fromStdString(folder.Path() + "/new.txt");
  ProgramWindow& p = openWindow(w, path);
  EXPECT_EQ(p.Editor().toPlainText(), "");
  EXPECT_FALSE(p.Editor().isReadOnly());
  save(p);
  EXPECT_EQ(bytesOf(path), "");
  typeIn(p, "run 5");
  Press(p, Qt::Key_Return);
  save(p);
  EXPECT_EQ(bytesOf(path), "run 5\n");
}

// Files too large to edit are shown read-only with a note, and never written.
TEST(ProgramSave, LargeFilesOpenReadOnly) {
  std::string manyLines;
  while (manyLines.size() <= (std::size_t(2) << 20)) manyLines += "run 1\n";
  std::vector<std::pair<const char*, std::string>> files = {
      {"over 2 MB", manyLines},
      {"a long line", "run 1\n' " + std::string(20'000, 'a') + "\nrun 2\n"},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    TestWindow w;
    QString path = w.Program("big.txt", bytes);
    ino_t before = inodeOf(path);
    ProgramWindow& p = openWindow(w, path);
    EXPECT_TRUE(p.Editor().isReadOnly());
    EXPECT_TRUE(p.findChild<QLabel*>("ProgramNote")->text().contains(QString::fromUtf8("読み取り専用")));
    typeIn(p, "X");
    EXPECT_FALSE(marked(p));
    save(p);
    EXPECT_EQ(inodeOf(path), before);
    EXPECT_EQ(p.Editor().Line(1).text(), "run 1");
  }
}

// A name that is no readable file (here a folder) shows nothing to edit and
// says why; nothing is ever written in its place.
TEST(ProgramSave, UnreadableNameIsShownReadOnly) {
  TestWindow w;
  TempFolder folder;
  ProgramWindow& p = openWindow(w, QString::fromStdString(folder.Path()));
  EXPECT_TRUE(p.Editor().isReadOnly());
  EXPECT_TRUE(p.findChild<QLabel*>("ProgramNote")->text().startsWith(QString::fromUtf8("読み込めません")));
  save(p);
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path()));
  EXPECT_TRUE(w.Record().programAsked.empty());
}

}  // namespace
}  // namespace pz::test
