// Where each window keeps its store, when several windows run, when one was
// killed, when the application folder is read-only, and when the window
// manager closes a window in the middle of a run. Real windows are copies of
// the program in folders of their own, so no two tests share an application
// folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "ui/UiSupport.h"

namespace pz::test {
namespace {

namespace fs = std::filesystem;

constexpr int kProcessMilliseconds = 30000;  // a real window may start slowly under the sanitizers

bool onX() { return QGuiApplication::platformName() == "xcb"; }

// A copy of the window program in `folder`, which becomes its application folder.
QString copyProgram(const TempFolder& folder) {
  std::string copy = folder.Path() + "/pz";
  fs::copy_file(PZ_BINARY, copy);
  return QString::fromStdString(copy);
}

// Starts `program` with `elsewhere` as its runtime and temporary folder, so
// that a store of its own lands where the test can see it; `platform` empty
// keeps the test's own.
void startWindow(QProcess& process, const QString& program, const std::string& elsewhere,
                 const QStringList& arguments, const QString& platform = {}) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("TMPDIR", QString::fromStdString(elsewhere));
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(elsewhere));
  if (!platform.isEmpty()) environment.insert("QT_QPA_PLATFORM", platform);
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
}

// The process that holds the lock on the store's folder `folder`, read from
// the system's table of locks so that looking never takes the lock; 0 for none.
long lockHolder(const std::string& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return 0;
  std::string inode = ":" + std::to_string(info.st_ino);
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, advisory, mode, device;
    long pid = 0;
    fields >> number >> kind >> advisory >> mode >> pid >> device;
    if (kind == "FLOCK" && device.ends_with(inode)) return pid;
  }
  return 0;
}

// The folders of a window's own ("pz-XXXXXX") under `base`.
std::vector<std::string> ownFolders(const std::string& base) {
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(base))
    if (entry.path().filename().string().starts_with("pz-")) found.push_back(entry.path().string());
  return found;
}

// The visible window of the process `pid` on the X server, found by xdotool.
std::optional<WId> shownWindow(const QString& xdotool, qint64 pid) {
  std::optional<QString> found = RunTool(xdotool, {"search", "--sync", "--onlyvisible", "--pid", QString::number(pid)});
  if (!found || found->isEmpty()) return std::nullopt;
  return WId(found->split('\n').first().toULongLong());
}

// The atom of `name` on the X server; none when the server does not answer.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Asks `window` to close as a window manager does when its close box is
// clicked: a WM_DELETE_WINDOW message of WM_PROTOCOLS, sent by another
// client of the X server. Whether the server took it.
bool closeAsTheWindowManager(WId window) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  bool sent = false;
  if (!xcb_connection_has_error(connection)) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = atomNamed(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atomNamed(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_void_cookie_t cookie = xcb_send_event_checked(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                                                      reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    sent = error == nullptr;
    std::free(error);
  }
  xcb_disconnect(connection);
  return sent;
}

// Kills the process at once, as a crash or `kill -9` would, and waits for it.
void killHard(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  ::kill(pid_t(process.processId()), SIGKILL);
  process.waitForFinished(kProcessMilliseconds);
}

// `target` shows the folder `source`, read-only, for as long as this lives.
class ReadOnlyMount {
 public:
  ReadOnlyMount(const std::string& source, const std::string& target) : target_(target) {
    if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      error_ = std::strerror(errno);
      return;
    }
    mounted_ = true;
    if (::mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
      error_ = std::strerror(errno);
  }
  ~ReadOnlyMount() {
    if (mounted_) ::umount2(target_.c_str(), MNT_DETACH);
  }
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
  // Why the folder could not be mounted read-only; empty when it is.
  const std::string& Error() const { return error_; }

 private:
  std::string target_;
  std::string error_;
  bool mounted_ = false;
};

// Sets an environment variable of this process for as long as this lives.
class EnvironmentSetting {
 public:
  EnvironmentSetting(const char* name, const std::string& value) : name_(name), old_(qgetenv(name)) {
    had_ = qEnvironmentVariableIsSet(name);
    qputenv(name, QByteArray::fromStdString(value));
  }
  ~EnvironmentSetting() {
    if (had_) qputenv(name_, old_);
    else qunsetenv(name_);
  }
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

 private:
  const char* name_;
  QByteArray old_;
  bool had_ = false;
};

// A second window of the same application folder gets a store of its own;
// its runs and its closing leave the first window's store as it was, and
// the first window's closing deletes that.
TEST(TwoWindows, SecondWindowHasAStoreOfItsOwn) {
  TestWindow first;
  const std::string app = first.App().Path();
  first.RunToEnd(first.Program("mine.txt", "dim mine\nlet mine = 1\n"));
  const std::string mine = first.App().Read("PzTemp.txt");
  ASSERT_NE(mine.find("mine"), std::string::npos);
  std::string secondFolder;
  {
    TestWindow second("demo1.txt", app);
    secondFolder = second.Form().Session().StoreFolder();
    EXPECT_NE(secondFolder, app);
    std::string secondStore = second.Form().Session().StorePath();
    EXPECT_EQ(ReadFile(secondStore), "");
    second.RunToEnd(second.Program("other.txt", "dim other\nlet other = 2\n"));
    EXPECT_NE(ReadFile(secondStore).find("other"), std::string::npos);
    EXPECT_EQ(first.App().Read("PzTemp.txt"), mine);
    second.Form().close();
    EXPECT_FALSE(fs::exists(secondStore));
    EXPECT_EQ(first.App().Read("PzTemp.txt"), mine);
  }
  EXPECT_FALSE(fs::exists(secondFolder));
  first.Controls().text1->setText("run mine");
  first.Controls().command4->click();
  EXPECT_EQ(first.Controls().text3->text(), "1.00");
  first.Form().close();
  EXPECT_FALSE(fs::exists(app + "/PzTemp.txt"));
}

// The same with a second real program on the X server: it runs a program
// that never ends in a store of its own, and when the window manager closes
// it in the middle of that run it ends normally and takes its store along;
// the first window's store stays as it was.
TEST(TwoWindows, SecondRealProgramClosedByTheWindowManagerDuringARun) {
  if (!onX()) GTEST_SKIP() << "needs an X server";
  QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (xdotool.isEmpty()) GTEST_SKIP() << "needs xdotool";
  TempFolder appFolder, elsewhere;
  QString program = copyProgram(appFolder);
  TestWindow first("demo1.txt", appFolder.Path());
  first.RunToEnd(first.Program("mine.txt", "dim mine\nlet mine = 1\n"));
  const std::string mine = appFolder.Read("PzTemp.txt");

  QProcess second;
  startWindow(second, program, elsewhere.Path(),
              {first.Program("other.txt", "dim other\nlet other = 2\n:a\ngoto :a\n")});
  ASSERT_TRUE(second.waitForStarted(kProcessMilliseconds));
  std::optional<WId> window = shownWindow(xdotool, second.processId());
  ASSERT_TRUE(window);
  RunTool(xdotool, {"windowfocus", "--sync", QString::number(*window)});
  RunTool(xdotool, {"key", "--clearmodifiers", "F5"});
  std::vector<std::string> own;
  bool ran = WaitFor([&] {
    own = ownFolders(elsewhere.Path());
    return own.size() == 1 && ReadFile(own[0] + "/PzTemp.txt").find("other") != std::string::npos;
  }, kProcessMilliseconds);
  EXPECT_TRUE(ran);
  EXPECT_EQ(lockHolder(appFolder.Path()), QCoreApplication::applicationPid());
  EXPECT_EQ(appFolder.Read("PzTemp.txt"), mine);

  ASSERT_TRUE(closeAsTheWindowManager(*window));
  bool ended = WaitFor([&] { return second.state() == QProcess::NotRunning; }, kProcessMilliseconds);
  killHard(second);
  EXPECT_TRUE(ended);
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_TRUE(ownFolders(elsewhere.Path()).empty());
  EXPECT_EQ(appFolder.Read("PzTemp.txt"), mine);
  first.Form().close();
  EXPECT_FALSE(fs::exists(appFolder.Path() + "/PzTemp.txt"));
}

// A window killed outright leaves its store behind, but not its lock: the
// next window takes the application folder again and starts with an empty
// store there.
TEST(StaleLock, KilledWindowLeavesTheApplicationFolderFree) {
  TempFolder appFolder, elsewhere;
  QString program = copyProgram(appFolder);
  QProcess killed;
  startWindow(killed, program, elsewhere.Path(), {}, "offscreen");
  ASSERT_TRUE(killed.waitForStarted(kProcessMilliseconds));
  ASSERT_TRUE(WaitFor([&] { return lockHolder(appFolder.Path()) == killed.processId(); }, kProcessMilliseconds));
  // the window makes its store just after it takes the lock
  ASSERT_TRUE(WaitFor([&] { return fs::exists(appFolder.Path() + "/PzTemp.txt"); }, kProcessMilliseconds));
  killHard(killed);
  EXPECT_EQ(lockHolder(appFolder.Path()), 0);
  // The killed window's store stays behind, holding what its run wrote
  // (written now: a window still starting makes its store afresh).
  EXPECT_TRUE(fs::is_regular_file(appFolder.Path() + "/PzTemp.txt"));
  const std::string left = "\"left\",\"     1.00\"\r\n";
  appFolder.Write("PzTemp.txt", left);

  QProcess next;
  startWindow(next, program, elsewhere.Path(), {}, "offscreen");
  ASSERT_TRUE(next.waitForStarted(kProcessMilliseconds));
  const std::string store = appFolder.Path() + "/PzTemp.txt";
  bool taken = WaitFor([&] {
    std::error_code ec;  // the old store is unlinked before the new one is made
    return lockHolder(appFolder.Path()) == next.processId() && fs::is_regular_file(store, ec) &&
           fs::file_size(store, ec) == 0;
  }, kProcessMilliseconds);
  EXPECT_TRUE(taken);
  EXPECT_TRUE(ownFolders(elsewhere.Path()).empty());
  killHard(next);
}

// An application folder that cannot be written sends the store into the
// user's private folder; runs work there, the programs beside the
// application are still found, a second window still gets a store of its
// own, and nothing is written into the application folder.
TEST(ReadOnlyApplicationFolder, StoreGoesIntoTheUsersPrivateFolder) {
  if (::geteuid() != 0) GTEST_SKIP() << "a read-only mount needs root (and root writes into any folder)";
  TempFolder source, appFolder, runtime;
  source.Write("readonly-demo.txt", "dim a\nlet a = 7\nrun a\n");
  ReadOnlyMount mount(source.Path(), appFolder.Path());
  if (!mount.Error().empty()) GTEST_SKIP() << "no read-only mount: " << mount.Error();
  EnvironmentSetting setting("XDG_RUNTIME_DIR", runtime.Path());
  const std::string userFolder = runtime.Path() + "/pz-" + std::to_string(::geteuid());

  TestWindow w("readonly-demo.txt", appFolder.Path());
  EXPECT_EQ(w.Form().Session().StoreFolder(), userFolder);
  w.RunToEnd("readonly-demo.txt");
  EXPECT_TRUE(w.Record().messages.empty());
  EXPECT_EQ(w.Controls().text3->text(), "7.00");
  EXPECT_NE(ReadFile(userFolder + "/PzTemp.txt").find("7.00"), std::string::npos);
  {
    TestWindow second("demo1.txt", appFolder.Path());
    EXPECT_NE(second.Form().Session().StoreFolder(), userFolder);
  }
  w.Form().close();
  EXPECT_FALSE(fs::exists(userFolder + "/PzTemp.txt"));
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(appFolder.Path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"readonly-demo.txt"});
}

// The window manager's close, sent through the X server in the middle of a
// run, stops the run quietly and deletes the store, as the exit button does.
TEST(WindowManagerClose, DuringARunStopsItAndDeletesTheStore) {
  if (!onX()) GTEST_SKIP() << "needs an X server";
  TestWindow w;
  std::string store = w.Form().Session().StorePath();
  w.Controls().text5->setText(w.Program("forever.txt", "dim a\nlet a = 1\n:a\ngoto :a\n"));
  w.Controls().command2->click();
  QTest::qWait(50);
  ASSERT_TRUE(w.Running());
  ASSERT_TRUE(closeAsTheWindowManager(w.Form().winId()));
  EXPECT_TRUE(WaitFor([&] { return !w.Form().isVisible(); }));
  EXPECT_FALSE(w.Running());
  EXPECT_FALSE(fs::exists(store));
  EXPECT_TRUE(w.Record().messages.empty());
}

// The files a real window's store leaves in the two places it may use: the
// application folder (apart from the program itself) and the folders of its
// own under `elsewhere`.
std::vector<std::string> leftBehind(const std::string& appFolder, const std::string& elsewhere) {
  std::vector<std::string> found = ownFolders(elsewhere);
  for (const fs::directory_entry& entry : fs::directory_iterator(appFolder))
    if (entry.path().filename() != "pz") found.push_back(entry.path().string());
  return found;
}

// Waits until the real window `process` has its store: in the application
// folder (it holds the folder's lock), or in a folder of its own.
bool hasStore(const QProcess& process, const std::string& appFolder, const std::string& elsewhere, bool own) {
  return WaitFor([&] {
    if (!own) return lockHolder(appFolder) == process.processId();
    std::vector<std::string> folders = ownFolders(elsewhere);
    return folders.size() == 1 && fs::exists(folders[0] + "/PzTemp.txt");
  }, kProcessMilliseconds);
}

// Waits for the real window to end by itself; kills it when it does not.
bool endsBySelf(QProcess& process) {
  bool ended = WaitFor([&] { return process.state() == QProcess::NotRunning; }, kProcessMilliseconds);
  killHard(process);
  return ended;
}

// Each signal that ends a process closes a real window as its close box
// does: it ends normally and deletes its store, whether that lies in the
// application folder or in a folder of its own (a first window holds the
// application folder).
TEST(Signals, EachClosesTheWindowAndDeletesItsStore) {
  struct Case {
    int signal;
    bool own;
  };
  std::vector<Case> cases;
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU})
    for (bool own : {false, true}) cases.push_back({signal, own});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.own ? ", a folder of its own" : ", application folder"));
    TempFolder appFolder, elsewhere;
    QString program = copyProgram(appFolder);
    std::optional<TestWindow> first;
    if (c.own) first.emplace("demo1.txt", appFolder.Path());
    QProcess window;
    startWindow(window, program, elsewhere.Path(), {});
    ASSERT_TRUE(window.waitForStarted(kProcessMilliseconds));
    ASSERT_TRUE(hasStore(window, appFolder.Path(), elsewhere.Path(), c.own));
    ::kill(pid_t(window.processId()), c.signal);
    EXPECT_TRUE(endsBySelf(window));
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 0) << window.readAllStandardError().toStdString();
    if (first) first->Form().close();
    EXPECT_EQ(leftBehind(appFolder.Path(), elsewhere.Path()), std::vector<std::string>{});
  }
}

// On the X server a signal also ends a run that never ends, and a window
// whose message box is open (a failed run) closes without waiting for it.
TEST(Signals, EndARunAndAnOpenMessageBox) {
  if (!onX()) GTEST_SKIP() << "needs an X server";
  QString xdotool = QStandardPaths::findExecutable("xdotool");
  if (xdotool.isEmpty()) GTEST_SKIP() << "needs xdotool";
  const std::pair<const char*, const char*> cases[] = {
      {"forever.txt", "dim a\n:a\nlet a = ++1\ngoto :a\n"},
      {"fails.txt", "dim a\nrun nothing\n"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    TempFolder appFolder, elsewhere;
    QString program = copyProgram(appFolder);
    std::string file = appFolder.Write(name, text);
    QProcess window;
    startWindow(window, program, elsewhere.Path(), {QString::fromStdString(file)});
    ASSERT_TRUE(window.waitForStarted(kProcessMilliseconds));
    std::optional<WId> shown = shownWindow(xdotool, window.processId());
    ASSERT_TRUE(shown);
    RunTool(xdotool, {"windowfocus", "--sync", QString::number(*shown)});
    RunTool(xdotool, {"key", "--clearmodifiers", "F5"});
    EXPECT_TRUE(WaitFor([&] { return appFolder.Read("PzTemp.txt").find("\"a\"") != std::string::npos; },
                        kProcessMilliseconds));
    QTest::qWait(200);  // the run goes on, or its message box is up
    ::kill(pid_t(window.processId()), SIGTERM);
    EXPECT_TRUE(endsBySelf(window));
    EXPECT_EQ(window.exitCode(), 0) << window.readAllStandardError().toStdString();
    EXPECT_FALSE(fs::exists(appFolder.Path() + "/PzTemp.txt"));
    fs::remove(file);
    EXPECT_EQ(leftBehind(appFolder.Path(), elsewhere.Path()), std::vector<std::string>{});
  }
}

// An X server of a test's own, which the test can take away from a window.
class OwnXServer {
 public:
  OwnXServer() {
    server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    if (!server_.waitForStarted(kProcessMilliseconds)) return;
    WaitFor([&] { return server_.canReadLine() || server_.state() == QProcess::NotRunning; },
            kProcessMilliseconds);
    display_ = ":" + QString::fromLatin1(server_.readLine()).trimmed();
  }
  ~OwnXServer() { Kill(); }
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;

  // The display's name, ":N"; ":" when the server did not start.
  const QString& Display() const { return display_; }
  void Kill() { killHard(server_); }

 private:
  QProcess server_;
  QString display_;
};

// A window whose X server goes away is ended by Qt itself; its store, and
// a folder of its own, are removed all the same.
TEST(DisplayLost, TheStoreIsRemoved) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "needs Xvfb";
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "a folder of its own" : "application folder");
    TempFolder appFolder, elsewhere;
    QString program = copyProgram(appFolder);
    std::optional<TestWindow> first;
    if (own) first.emplace("demo1.txt", appFolder.Path());
    OwnXServer server;
    ASSERT_NE(server.Display(), ":");
    EnvironmentSetting display("DISPLAY", server.Display().toStdString());
    QProcess window;
    startWindow(window, program, elsewhere.Path(), {}, "xcb");
    ASSERT_TRUE(window.waitForStarted(kProcessMilliseconds));
    ASSERT_TRUE(hasStore(window, appFolder.Path(), elsewhere.Path(), own));
    server.Kill();
    EXPECT_TRUE(endsBySelf(window));
    if (first) first->Form().close();
    EXPECT_EQ(leftBehind(appFolder.Path(), elsewhere.Path()), std::vector<std::string>{});
  }
}

// What can stand under the store's name when a window starts, or be put
// there during a run: links to another file, a FIFO.
enum class Planted { symlink, hardLink, fifo };

const std::pair<const char*, Planted> kPlanted[] = {
    {"a symbolic link", Planted::symlink}, {"a hard link", Planted::hardLink}, {"a FIFO", Planted::fifo}};

// Another's file that looks like a store, so that a window that wrongly
// used it would find a record and write into it.
constexpr const char* kVictim = "\"a\",\"     1.00\"\r\n";

// Puts `what` at `path` in place of whatever is there; a link points at `victim`.
void plant(Planted what, const std::string& path, const std::string& victim) {
  fs::remove(path);
  if (what == Planted::symlink) fs::create_symlink(victim, path);
  if (what == Planted::hardLink) fs::create_hard_link(victim, path);
  if (what == Planted::fifo) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  }
}

// A window that finds a link under the store's name keeps its store in a
// folder of its own: its runs work there, and neither the link nor the
// file it points at changes by one byte, before or after the window closes.
TEST(PlantedStoreName, TheWindowUsesAFolderOfItsOwnAndLeavesTheFileWhole) {
  for (const auto& [name, what] : kPlanted) {
    if (what == Planted::fifo) continue;  // a real program's start, below
    SCOPED_TRACE(name);
    TempFolder appFolder, elsewhere, runtime;
    EnvironmentSetting setting("XDG_RUNTIME_DIR", runtime.Path());
    std::string victim = elsewhere.Write("victim.txt", kVictim);
    plant(what, appFolder.Path() + "/PzTemp.txt", victim);
    {
      TestWindow w("demo1.txt", appFolder.Path());
      std::string folder = w.Form().Session().StoreFolder();
      EXPECT_EQ(fs::path(folder).parent_path(), fs::path(runtime.Path()));
      w.RunToEnd(w.Program("mine.txt", "dim a\nlet a = 7\nrun a\n"));
      EXPECT_TRUE(w.Record().messages.empty());
      EXPECT_NE(ReadFile(folder + "/PzTemp.txt").find("7.00"), std::string::npos);
      w.Controls().text1->setText("let a = 9");
      w.Controls().command4->click();
      EXPECT_EQ(elsewhere.Read("victim.txt"), kVictim);
      w.Form().close();
    }
    EXPECT_EQ(elsewhere.Read("victim.txt"), kVictim);
    EXPECT_EQ(fs::symlink_status(appFolder.Path() + "/PzTemp.txt").type(),
              what == Planted::symlink ? fs::file_type::symlink : fs::file_type::regular);
    EXPECT_TRUE(ownFolders(runtime.Path()).empty());
  }
}

// A real program started on each of them comes up without hanging (a FIFO
// never blocks it), its window shown on the X server, with its store in a
// folder of its own; what has the name is left whole.
TEST(PlantedStoreName, ARealProgramStartsAndLeavesItWhole) {
  QString xdotool = QStandardPaths::findExecutable("xdotool");
  for (const auto& [name, what] : kPlanted) {
    SCOPED_TRACE(name);
    TempFolder appFolder, elsewhere;
    QString program = copyProgram(appFolder);
    std::string victim = elsewhere.Write("victim.txt", kVictim);
    plant(what, appFolder.Path() + "/PzTemp.txt", victim);
    QProcess window;
    startWindow(window, program, elsewhere.Path(), {});
    ASSERT_TRUE(window.waitForStarted(kProcessMilliseconds));
    EXPECT_TRUE(hasStore(window, appFolder.Path(), elsewhere.Path(), true));
    if (onX() && !xdotool.isEmpty()) {
      EXPECT_TRUE(shownWindow(xdotool, window.processId()));
    }
    ::kill(pid_t(window.processId()), SIGTERM);
    EXPECT_TRUE(endsBySelf(window));
    EXPECT_EQ(window.exitCode(), 0);
    EXPECT_EQ(elsewhere.Read("victim.txt"), kVictim);
    EXPECT_TRUE(fs::exists(fs::symlink_status(appFolder.Path() + "/PzTemp.txt")));
    EXPECT_TRUE(ownFolders(elsewhere.Path()).empty());
  }
}

// A FIFO or a link put in place of the store during a run, or the store
// grown to 50 GB, ends the run with the message of a store that cannot be
// used, at once and without hanging; the window is idle again and the file
// a link points at is whole.
TEST(StoreReplacedDuringARun, EndsTheRunWithFumei) {
  const std::pair<const char*, std::optional<Planted>> cases[] = {
      {"a FIFO", Planted::fifo},
      {"a symbolic link", Planted::symlink},
      {"a hard link", Planted::hardLink},
      {"grown to 50 GB", std::nullopt},
  };
  for (const auto& [name, what] : cases) {
    SCOPED_TRACE(name);
    TestWindow w;
    TempFolder elsewhere;
    std::string victim = elsewhere.Write("victim.txt", kVictim);
    std::string store = w.Form().Session().StorePath();
    w.Controls().text5->setText(w.Program("forever.txt", "dim a\n:l\nlet a = 1\ngoto :l\n"));
    w.Controls().command2->click();
    ASSERT_TRUE(WaitFor([&] { return ReadFile(store).find("\"a\"") != std::string::npos; }));
    ASSERT_TRUE(w.Running());
    if (what) plant(*what, store, victim);
    else ASSERT_EQ(::truncate(store.c_str(), off_t(50) * 1000 * 1000 * 1000), 0);
    EXPECT_TRUE(WaitFor([&] { return !w.Running(); }));
    EXPECT_EQ(w.Record().messages, std::vector<QString>{MessageText(KeyMessage(Key::fumei))});
    EXPECT_EQ(elsewhere.Read("victim.txt"), kVictim);
    ExpectIdle(w);
    w.Form().close();
  }
}

}  // namespace
}  // namespace pz::test
