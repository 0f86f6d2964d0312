// Recovery copies: written by an exit without questions, offered when the
// file opens again, restored whole (read-only where the editor's limits
// apply) and kept until their text is saved or discarded; kept in a folder
// of the user's own, never read or written through a link.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ui/UiSupport.h"
#include "ui/programwindow/RecoveryCopy.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;

ProgramWindow& openWindow(TestWindow& w, const QString& path) {
  w.Controls().text5->setText(path);
  Press(w.Form(), Qt::Key_F2);
  ProgramWindow* p = w.Form().Program();
  if (!p) throw std::runtime_error("no program window");
  return *p;
}

std::string bytesOf(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll().toStdString();
}

void typeIn(ProgramWindow& p, const QString& text) {
  p.activateWindow();
  if (!QTest::qWaitForWindowActive(&p)) ADD_FAILURE() << "the program window never became active";
  QTest::keyClicks(&p.Editor(), text);
}

void save(ProgramWindow& p) { Press(p, Qt::Key_S, Qt::ControlModifier); }
bool marked(ProgramWindow& p) { return p.windowTitle().startsWith('*'); }
QString note(ProgramWindow& p) { return p.findChild<QLabel*>("ProgramNote")->text(); }

mode_t modeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// What the window writes on standard error while `act` runs.
std::string standardError(const std::function<void()>& act) {
  std::fflush(stderr);
  char name[] = "/tmp/pz-stderr-XXXXXX";
  int file = ::mkstemp(name);
  int kept = ::dup(2);
  ::dup2(file, 2);
  act();
  std::fflush(stderr);
  ::dup2(kept, 2);
  ::close(kept);
  ::close(file);
  std::string text = bytesOf(name);
  ::unlink(name);
  return text;
}

struct Answered {
  const char* name;
  RecoveryAnswer answer;
  UnsavedAnswer atClose;  // after the offer: how the window's close is answered
};

// The copy holds the unsaved text with its own line ends. 復元 edits it as
// unsaved changes and keeps the copy until they are saved, or discarded at
// the close; 破棄 removes it; 後で keeps it and asks again the next time.
TEST(ProgramRecovery, EachAnswerOfTheOffer) {
  const Answered cases[] = {
      {"restored and saved", RecoveryAnswer::restore, UnsavedAnswer::save},
      {"restored and discarded", RecoveryAnswer::restore, UnsavedAnswer::discard},
      {"discarded", RecoveryAnswer::discard, UnsavedAnswer::discard},
      {"later", RecoveryAnswer::later, UnsavedAnswer::discard},
  };
  for (const Answered& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w;
    w.Record().recoveryAnswer = c.answer;
    QString path = w.Program("p.txt", "run 1\r\nrot 2\r\n");
    std::string copy = RecoveryCopyPath(w.RecoveryFolder(), path.toStdString());
    ProgramWindow& p = openWindow(w, path);
    typeIn(p, "pen 1,");
    p.WriteRecoveryCopy();
    EXPECT_EQ(bytesOf(copy), "pen 1,run 1\r\nrot 2\r\n");
    EXPECT_EQ(modeOf(copy), 0600u);
    EXPECT_EQ(modeOf(w.RecoveryFolder().toStdString()), 0700u);

    w.Record().unsavedAnswer = UnsavedAnswer::discard;
    p.close();
    EXPECT_TRUE(fs::exists(copy)) << "discarding the text of this session leaves the copy of an earlier one";
    openWindow(w, path);
    EXPECT_EQ(w.Record().programAsked, (std::vector<QString>{"unsaved " + path, "recovery " + path}));
    bool restored = c.answer == RecoveryAnswer::restore;
    EXPECT_EQ(p.Editor().toPlainText(), restored ? "pen 1,run 1\nrot 2\n" : "run 1\nrot 2\n");
    EXPECT_EQ(marked(p), restored);
    EXPECT_EQ(fs::exists(copy), c.answer != RecoveryAnswer::discard);

    w.Record().unsavedAnswer = c.atClose;
    p.close();
    EXPECT_EQ(bytesOf(path.toStdString()),
              restored && c.atClose == UnsavedAnswer::save ? "pen 1,run 1\r\nrot 2\r\n" : "run 1\r\nrot 2\r\n");
    EXPECT_EQ(fs::exists(copy), c.answer == RecoveryAnswer::later);
    if (c.answer != RecoveryAnswer::later) continue;
    w.Record().programAsked.clear();
    openWindow(w, path);
    EXPECT_EQ(w.Record().programAsked, std::vector<QString>{"recovery " + path}) << "asked again";
  }
}

// A copy beyond what the editor edits (a line over 10,000 characters, over
// 2 MB) comes back whole: shown read-only with a note, unsaved, kept as it
// is by a later exit, and written whole by Ctrl+S, which spends the copy.
TEST(ProgramRecovery, LargeTextComesBackWholeAndReadOnly) {
  std::string manyLines;
  while (manyLines.size() <= (std::size_t(2) << 20)) manyLines += "run 1\r\n";
  const std::pair<const char*, std::string> cases[] = {
      {"a long line", "run 1\n' " + std::string(20'000, 'a') + "\xE2\x80\xA9\nrun 2\n"},
      {"over 2 MB", manyLines},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    TestWindow w;
    w.Record().recoveryAnswer = RecoveryAnswer::restore;
    QString path = w.Program("p.txt", "run 1\n");
    std::string copy = RecoveryCopyPath(w.RecoveryFolder(), path.toStdString());
    ASSERT_EQ(WriteRecoveryCopy(w.RecoveryFolder(), path.toStdString(), text), std::nullopt);
    ProgramWindow& p = openWindow(w, path);
    EXPECT_EQ(w.Record().programAsked, std::vector<QString>{"recovery " + path});
    EXPECT_TRUE(p.Editor().isReadOnly());
    EXPECT_TRUE(note(p).contains(QString::fromUtf8("読み取り専用"))) << note(p).toStdString();
    EXPECT_TRUE(marked(p));
    typeIn(p, "X");
    EXPECT_EQ(bytesOf(path.toStdString()), "run 1\n");

    p.WriteRecoveryCopy();
    EXPECT_EQ(bytesOf(copy), text) << "a later exit cut the copy";
    save(p);
    EXPECT_EQ(bytesOf(path.toStdString()), text);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(marked(p));
    EXPECT_TRUE(p.Editor().isReadOnly());
  }
}

struct Planted {
  const char* name;
  // Puts something in place of the folder or of the copy (`copy` is the
  // copy's path in `folder`); `elsewhere` is a folder outside.
  std::function<void(const std::string& folder, const std::string& copy, const std::string& elsewhere)> plant;
  bool offered;  // the window offers a copy
  bool told;     // the next copy cannot be written, which standard error says
  std::function<void(const std::string& folder, const std::string& copy, const std::string& elsewhere)> check;
};

// Only a regular file of the user's in a folder of the user's own is
// offered; a link is removed, never followed; a folder open to others is
// narrowed to the user; a copy that cannot be written is told on standard
// error, and nothing outside the folder is ever read or written.
TEST(ProgramRecovery, CopiesOnlyInAFolderOfTheUsersOwn) {
  auto write = [](const std::string& path, const std::string& text) { std::ofstream(path) << text; };
  std::vector<Planted> cases = {
      {"copy is a link",
       [&](auto&, auto& copy, auto& elsewhere) {
         write(elsewhere + "/victim.txt", "secret\n");
         fs::create_symlink(elsewhere + "/victim.txt", copy);
       },
       false, false,
       [](auto&, auto& copy, auto& elsewhere) {
         EXPECT_EQ(bytesOf(elsewhere + "/victim.txt"), "secret\n");
         EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(copy))) << "the copy took the link's place";
       }},
      {"copy is a FIFO", [](auto&, auto& copy, auto&) { ASSERT_EQ(::mkfifo(copy.c_str(), 0600), 0); }, false, false,
       [](auto&, auto& copy, auto&) { EXPECT_TRUE(fs::is_regular_file(copy)); }},
      {"copy is a folder", [](auto&, auto& copy, auto&) { fs::create_directory(copy); }, false, true,
       [](auto&, auto& copy, auto&) { EXPECT_TRUE(fs::is_directory(copy)); }},
      {"folder is a link",
       [&](auto& folder, auto& copy, auto& elsewhere) {
         write(elsewhere + "/" + fs::path(copy).filename().string(), "run 2\n");
         fs::remove_all(folder);
         fs::create_directory_symlink(elsewhere, folder);
       },
       false, true,
       [](auto&, auto& copy, auto& elsewhere) {
         EXPECT_EQ(bytesOf(elsewhere + "/" + fs::path(copy).filename().string()), "run 2\n");
       }},
      {"folder is a file",
       [&](auto& folder, auto&, auto&) {
         fs::remove_all(folder);
         write(folder, "");
       },
       false, true, [](auto&, auto&, auto&) {}},
      {"folder and copy open to others",
       [&](auto& folder, auto& copy, auto&) {
         write(copy, "run 2\n");
         ::chmod(copy.c_str(), 0644);
         ::chmod(folder.c_str(), 0755);
       },
       true, false,
       [](auto& folder, auto& copy, auto&) {
         EXPECT_EQ(modeOf(folder), 0700u);
         EXPECT_EQ(modeOf(copy), 0600u);
       }},
  };
  if (::geteuid() == 0) {
    cases.push_back({"copy of another user",
                     [&](auto&, auto& copy, auto&) {
                       write(copy, "run 2\n");
                       ASSERT_EQ(::chown(copy.c_str(), 65534, 65534), 0);
                     },
                     false, false, [](auto&, auto&, auto&) {}});
  }
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow w;
    TempFolder elsewhere;
    w.Record().recoveryAnswer = RecoveryAnswer::later;
    QString path = w.Program("p.txt", "run 1\n");
    std::string folder = w.RecoveryFolder().toStdString();
    std::string copy = RecoveryCopyPath(w.RecoveryFolder(), path.toStdString());
    ASSERT_TRUE(fs::create_directories(folder));
    c.plant(folder, copy, elsewhere.Path());
    ProgramWindow& p = openWindow(w, path);
    EXPECT_EQ(w.Record().programAsked.size(), c.offered ? 1u : 0u);
    typeIn(p, "pen 1,");
    std::string told = standardError([&] { p.WriteRecoveryCopy(); });
    EXPECT_EQ(!told.empty(), c.told) << told;
    if (c.told) {
      EXPECT_NE(told.find("\xE5\xBE\xA9\xE5\x85\x83"), std::string::npos) << told;  // 復元
      EXPECT_NE(told.find(path.toStdString()), std::string::npos) << told;
    } else {
      EXPECT_EQ(bytesOf(copy), "pen 1,run 1\n");
    }
    c.check(folder, copy, elsewhere.Path());
  }
}

}  // namespace
}  // namespace pz::test
