// The program window and another program that changes its file: a text
// without changes follows the file (by its watch, and before a run), changes
// over another program's file are asked about before a save or a run, and a
// file that is gone leaves the text to be saved again.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "ui/UiSupport.h"

namespace pz::test {
namespace {

// The window's file, and what another program leaves at its name: of the
// same size, so that only the file's identity and time tell them apart.
constexpr const char* kOriginal = "rot 10\nrun 1\nrun 2\n";
constexpr const char* kOther = "rot 45\nrun 1\nrun 2\n";

ProgramWindow& openWindow(TestWindow& w, const QString& path) {
  w.Controls().text5->setText(path);
  Press(w.Form(), Qt::Key_F2);
  ProgramWindow* p = w.Form().Program();
  if (!p) throw std::runtime_error("no program window");
  return *p;
}

std::string bytesOf(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The ways another program puts kOther at the name.
struct Change {
  const char* name;
  std::function<void(const std::string& path)> make;
};

const std::vector<Change> kChanges = {
    {"another editor's write in place", [](const std::string& path) { writeFile(path, kOther); }},
    {"a file renamed onto the name",
     [](const std::string& path) {
       writeFile(path + ".new", kOther);
       std::filesystem::rename(path + ".new", path);
     }},
    {"a link swapped in",
     [](const std::string& path) {
       writeFile(path + ".other", kOther);
       std::filesystem::remove(path);
       std::filesystem::create_symlink(path + ".other", path);
     }},
    {"another file linked in its place",
     [](const std::string& path) {
       writeFile(path + ".other", kOther);
       std::filesystem::remove(path);
       std::filesystem::create_hard_link(path + ".other", path);
     }},
};

QString statusOf(ProgramWindow& p) { return p.Status(); }

void typeIn(ProgramWindow& p, const QString& text) {
  p.activateWindow();
  if (!QTest::qWaitForWindowActive(&p)) ADD_FAILURE() << "the program window never became active";
  QTest::keyClicks(&p.Editor(), text);
}

// A text without changes is read again when another program changes its
// file: by the watch, or at F5 before the watch has seen it; the cursor
// stays on its line and the run runs the new text.
TEST(ProgramDisk, UnchangedTextFollowsTheFile) {
  for (const Change& c : kChanges) {
    for (bool atOnce : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (atOnce ? ", F5 at once" : ", by the watch"));
      TestWindow w;
      QString path = w.Program("p.txt", kOriginal);
      ProgramWindow& p = openWindow(w, path);
      Press(p, Qt::Key_Down);
      c.make(path.toStdString());
      if (atOnce) {
        Press(p, Qt::Key_F5);
        WaitFor([&] { return !w.Running(); });
        EXPECT_EQ(w.Controls().text4->text(), "45.00") << "the run ran the file as it is now";
      } else {
        EXPECT_TRUE(WaitFor([&] { return p.Editor().toPlainText() == kOther; }, 3000));
        EXPECT_TRUE(statusOf(p).contains(QString::fromUtf8("読み込み直しました"))) << statusOf(p).toStdString();
      }
      EXPECT_EQ(p.Editor().toPlainText(), kOther);
      EXPECT_EQ(p.Editor().textCursor().blockNumber(), 1);
      EXPECT_FALSE(p.windowTitle().startsWith('*'));
      EXPECT_TRUE(w.Record().programAsked.empty());
    }
  }
}

// What each answer does with changes of the window's own over another
// program's file, asked by Ctrl+S and by F5: 読み込み直す shows (and runs)
// the file as it is, 上書きする writes (and runs) the window's text, and
// キャンセル writes and runs nothing. The watch tells of the change in the
// status line first; once answered, the window's own next save asks
// nothing.
TEST(ProgramDisk, ChangesOverAnotherProgramsFileAreAsked) {
  const std::string edited = std::string(kOriginal) + "rot 5";
  for (const Change& c : kChanges) {
    for (bool run : {false, true}) {
      for (ChangedAnswer answer : {ChangedAnswer::reload, ChangedAnswer::overwrite, ChangedAnswer::cancel}) {
        SCOPED_TRACE(std::string(c.name) + (run ? ", F5, " : ", Ctrl+S, ") + std::to_string(int(answer)));
        TestWindow w;
        w.Record().changedAnswer = answer;
        QString path = w.Program("p.txt", kOriginal);
        ProgramWindow& p = openWindow(w, path);
        Press(p, Qt::Key_End, Qt::ControlModifier);
        typeIn(p, "rot 5");
        c.make(path.toStdString());
        if (answer == ChangedAnswer::cancel) {  // the watch tells of the change before anything is asked
          EXPECT_TRUE(WaitFor([&] { return statusOf(p).contains(QString::fromUtf8("を変更しました")); }, 3000))
              << statusOf(p).toStdString();
          EXPECT_TRUE(w.Record().programAsked.empty());
        }
        Press(p, run ? Qt::Key_F5 : Qt::Key_S, run ? Qt::NoModifier : Qt::ControlModifier);
        WaitFor([&] { return !w.Running(); });
        EXPECT_EQ(w.Record().programAsked, std::vector<QString>{"changed " + path});
        std::string shown = answer == ChangedAnswer::reload ? kOther : edited;
        EXPECT_EQ(p.Editor().toPlainText().toStdString(), shown);
        EXPECT_EQ(bytesOf(path), answer == ChangedAnswer::overwrite ? edited : kOther);
        EXPECT_EQ(p.windowTitle().startsWith('*'), answer == ChangedAnswer::cancel);
        const char* turned = !run || answer == ChangedAnswer::cancel ? "0.00"
                             : answer == ChangedAnswer::reload       ? "45.00"
                                                                     : "5.00";
        EXPECT_EQ(w.Controls().text4->text(), turned);
        if (answer == ChangedAnswer::cancel) continue;
        Press(p, Qt::Key_Home, Qt::ControlModifier);
        typeIn(p, "pen 1,");
        Press(p, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(w.Record().programAsked.size(), 1u) << "the window's own save was taken for another program's";
        EXPECT_EQ(bytesOf(path), "pen 1," + shown);
      }
    }
  }
}

// A file that another program removed leaves the text as it was, and Ctrl+S
// writes it back; a file that then appears at the name is read.
TEST(ProgramDisk, FileThatIsGoneLeavesTheText) {
  TestWindow w;
  QString path = w.Program("p.txt", kOriginal);
  ProgramWindow& p = openWindow(w, path);
  ASSERT_TRUE(std::filesystem::remove(path.toStdString()));
  EXPECT_TRUE(WaitFor([&] { return statusOf(p).contains(QString::fromUtf8("なくなりました")); }, 3000))
      << statusOf(p).toStdString();
  EXPECT_EQ(p.Editor().toPlainText(), kOriginal);
  Press(p, Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(bytesOf(path), kOriginal);
  EXPECT_TRUE(w.Record().programAsked.empty());

  p.SetStatus({});
  ASSERT_TRUE(std::filesystem::remove(path.toStdString()));
  EXPECT_TRUE(WaitFor([&] { return statusOf(p).contains(QString::fromUtf8("なくなりました")); }, 3000));
  writeFile(path.toStdString(), kOther);
  EXPECT_TRUE(WaitFor([&] { return p.Editor().toPlainText() == kOther; }, 3000));
  EXPECT_TRUE(w.Record().programAsked.empty());
}

}  // namespace
}  // namespace pz::test
