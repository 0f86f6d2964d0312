// A main window for tests: its application folder is a temporary folder, and
// every dialog, box and desktop service is replaced by a recorder.
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QMenu>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "ui/mainwindow/Form1.h"

namespace pz::test {

// Jumps, variables, a failure-free drawing: three sides of a square, a
// counted loop, and a declaration after the loop; the program the step and
// watch tests go through.
inline constexpr const char* kThreeSides =
    "' three sides\n"
    "dim n\n"
    "pen 1\n"
    ":top\n"
    "let n = n + 1, run 400\n"
    "rot ++90\n"
    "if n = 3 then :done\n"
    "goto :top\n"
    ":done\n"
    "dim m, let m = n * 2\n"
    "point ++50 --50\n";

// Runs the event loop until `done` holds or `milliseconds` have passed;
// whether it holds.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 10000);

// Presses `key` in `window` as a user would: the window made active first (a
// failure when it never becomes so), the key sent to its focus widget.
void Press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Runs a tool to its end while the event loop turns; its output, or nothing
// when it fails or takes more than ten seconds.
std::optional<QString> RunTool(const QString& program, const QStringList& arguments);

// The real program `pz` on the X server, driven through xdotool: started on
// a program file (with HOME and the XDG folders inside `home` when given, in
// `folder` when given) and killed when it goes out of scope. Its main window
// is its first visible window.
class RealProgram {
 public:
  explicit RealProgram(const QString& file, const TempFolder* home = nullptr, const QString& folder = {});
  ~RealProgram();
  RealProgram(const RealProgram&) = delete;
  RealProgram& operator=(const RealProgram&) = delete;

  // Whether the main window appeared; waits for it.
  bool Found();
  WId Window();
  QProcess& Process() { return process_; }
  std::optional<QString> Tool(const QStringList& arguments) { return RunTool(xdotool_, arguments); }
  // Keys as xdotool names them, blank-separated ("ctrl+s", "F10 F10").
  void Keys(const QString& keys);
  void Type(const QString& text) { Tool({"type", "--clearmodifiers", text}); }
  // Gives the main window the keyboard focus.
  void Focus();
  // The visible window whose title matches `title`, activated and focused; empty when none.
  QString Activate(const QString& title);
  QString Title(const QString& window) { return Tool({"getwindowname", window}).value_or(""); }
  void Move(const QString& window, int x, int y);
  void Resize(const QString& window, int width, int height);
  // Where a window's top-left corner lies on the screen.
  QPoint Place(const QString& window);
  // The visible windows other than the main window.
  QStringList OtherWindows();
  // Whether the program ended within the usual wait.
  bool Ended();

 private:
  QString pid() const { return QString::number(process_.processId()); }

  QString xdotool_;
  QProcess process_;
  QString window_;
};

// Closes whatever modal window is still open after some seconds, so that a
// test whose own closing fails ends instead of hanging; lives for one test.
class ModalGuard {
 public:
  ModalGuard();

 private:
  QTimer timer_;
};

// What the window asked of the user and the desktop.
struct Recorder {
  std::vector<QString> messages;
  std::vector<QWidget*> messageParents;  // the window each message came over
  std::function<void()> atMessage;  // called as each message box comes up
  std::vector<std::string> events;       // "open", "beep", "about", "help", "save" in order
  std::vector<QString> lastGiven;        // what each open dialog was started with
  std::optional<QString> openAnswer;     // what the open dialog answers: nothing is a cancel
  std::optional<QString> saveAnswer;
  std::vector<QUrl> urls;
  // The program window's questions, each as "unsaved NAME", "utf8 NAME"
  // ("utf8 unreadable NAME" for a file with bytes that are no character),
  // "recovery NAME", "changed NAME", "saveas CURRENT" or "message TEXT",
  // and their answers.
  std::vector<QString> programAsked;
  UnsavedAnswer unsavedAnswer = UnsavedAnswer::cancel;
  ChangedAnswer changedAnswer = ChangedAnswer::cancel;
  bool utf8Answer = false;
  RecoveryAnswer recoveryAnswer = RecoveryAnswer::later;
  std::optional<QString> saveAsAnswer;
  // Whether the recovery question's window was on screen when it was asked.
  std::vector<bool> recoveryOverShownWindow;
  // Ctrl+G's answer, and the current line and count of lines it was given.
  std::optional<int> lineAnswer;
  // F5 in the program window while the file name field names another file:
  // the names asked about, and the answer (実行 when true).
  std::vector<QString> runShownAsked;
  bool runShownAnswer = false;
  std::vector<std::pair<int, int>> lineAsked;
};

class TestWindow {
 public:
  // A window whose application folder is a new temporary folder, or
  // `appFolder` when one is given; App() and Program() are that temporary
  // folder either way.
  explicit TestWindow(const QString& program = "demo1.txt", const std::string& appFolder = {})
      : TestWindow(ProgramFileName(program), appFolder) {}
  // The same with a program named as bytes, as the command line gives them.
  explicit TestWindow(const ProgramFileName& program, const std::string& appFolder = {});
  // The same, with the setup changed by `adjust` before the window is made
  // (a real box in place of a recorder, say).
  TestWindow(const ProgramFileName& program, const std::function<void(FormSetup&)>& adjust);

  Form1& Form() { return *form_; }
  const MainControls& Controls() const { return form_->Controls(); }
  Recorder& Record() { return *recorder_; }
  const TempFolder& App() const { return app_; }

  // Writes a program into the application folder; its full path.
  QString Program(const std::string& name, const std::string& text);
  // Names the program in the file name field and runs it to its end.
  void RunToEnd(const QString& path);
  bool Running() { return form_->Session().Running(); }
  // The program window's settings file and recovery folder, in App().
  QString SettingsFile() const;
  QString RecoveryFolder() const;
  // The settings file's bytes, carried to a window of a later session by
  // SetSettings before its program window opens; false when it cannot be written.
  QByteArray Settings() const;
  bool SetSettings(const QByteArray& settings);

 private:
  TempFolder app_;
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
  std::unique_ptr<Form1> form_;
};

// The window as it stands between runs: every button enabled, every field
// editable, the run button reading "実行(&R)".
void ExpectIdle(TestWindow& w);

// How a headless run of `program` ends: its key and the command display.
struct HeadlessEnd {
  Key key;
  std::string display;
};
HeadlessEnd HeadlessRun(const std::string& program);

// What pz-run --json --png makes of `program` with --max-steps `steps`: its
// JSON object and its drawing; both empty when it could not run. Its files
// go into `folder`.
struct HeadlessSteps {
  QJsonObject json;
  QImage drawing;
};
HeadlessSteps RunHeadlessSteps(const TempFolder& folder, const QString& program, long steps);

// Whether every pixel of the image is white.
bool AllWhite(const QImage& image);

// The drawing that a headless run of `program` produces.
QImage HeadlessDrawing(const std::string& program);

// Whether the two images show the same pixels.
bool SamePixels(const QImage& a, const QImage& b);

// The texts of a menu's items, without separators and shortcuts.
QStringList MenuItems(const QMenu& menu);

// A one-line field's context menu in Japanese, item by item.
QStringList JapaneseFieldMenu();

}  // namespace pz::test
