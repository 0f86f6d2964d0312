// The program window: a second, resizable window beside the main window that
// shows and edits the program file named in the main window's file name
// field. The main window creates it on first use (F2, or the drawing area's
// popup item "プログラムを表示..."); while it is closed it does nothing at all.
//
// Its parts, from the top: a tool bar (実行, 次の文, 停止, 保存, クリア, each
// with its key), a row for controls (ControlRow), the editor with a side
// area beside it (SideArea), a find row shown by Ctrl+F, the hint area
// (the whole text of a failure and of the warnings of the cursor's line,
// wrapped and selectable), and a status line with the file's encoding and
// line ends at the bottom. The failure's marks and texts belong to the
// text they were made on: another file, another run or an edit of the
// failing line takes them away.
#pragma once

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Warnings.h"
#include "session/RunCommands.h"
#include "ui/programwindow/ProgramEditor.h"
#include "ui/programwindow/ProgramFile.h"
#include "ui/common/ProgramFileName.h"

class QAction;
namespace pz {
class BackgroundWrite;
}
class QFileSystemWatcher;
class QLineEdit;
class QShortcut;
class QSplitter;
class QToolBar;

namespace pz {

// The answer to "save the changes first?".
enum class UnsavedAnswer { save, discard, cancel };
// The answer to "restore the changes a recovery copy holds?": 後で keeps
// the copy and asks again the next time the file opens.
enum class RecoveryAnswer { restore, discard, later };

// The answer to "another program changed the file": read the file into the
// editor again (the window's changes are dropped), write the window's text
// over it, or neither.
enum class ChangedAnswer { reload, overwrite, cancel };

// The program window's questions and dialogs; a test replaces them.
struct ProgramWindowHooks {
  // 保存 / 破棄 / キャンセル for the unsaved changes of the file `name`.
  std::function<UnsavedAnswer(QWidget* parent, const QString& name)> askUnsaved;
  // 読み込み直す / 上書きする / キャンセル: another program changed the file
  // `name` while the window holds changes of its own.
  std::function<ChangedAnswer(QWidget* parent, const QString& name)> askChanged;
  // The 名前を付けて保存 dialog, starting at `current`: the chosen name, or
  // nothing when the user cancels.
  std::function<std::optional<QString>(QWidget* parent, const QString& current)> chooseSaveName;
  // The text cannot be written back in Shift_JIS exactly: true to save it
  // as UTF-8 instead. `unreadableBytes`: the file holds bytes that are no
  // character in either (shown as U+FFFD), which such a save loses.
  std::function<bool(QWidget* parent, const QString& name, bool unreadableBytes)> offerUtf8;
  // A recovery copy of `name` was left by an exit without questions: 復元
  // edits it instead of the file's saved text, 破棄 removes it, 後で keeps it.
  std::function<RecoveryAnswer(QWidget* parent, const QString& name)> offerRecovery;
  // A message box titled "PZ" with an OK button.
  std::function<void(QWidget* parent, const QString& message)> showMessage;
  // F5 or F10 in the window while the file name field names another file
  // than the window's `name`: true to run the window's file (実行), false
  // to start nothing (キャンセル).
  std::function<bool(QWidget* parent, const QString& name)> askRunShown;
  // Ctrl+G: the line to go to, from 1 to `lines`, starting at `current`;
  // nothing when the user cancels.
  std::function<std::optional<int>(QWidget* parent, int current, int lines)> askLine;
};

// A warning as the window shows it: the line (from 1), the characters of
// that line it is about (UTF-16 positions), and its text.
struct ShownWarning {
  int line = 0;
  qsizetype begin = 0, end = 0;
  QString text;
  bool operator==(const ShownWarning&) const = default;
};

struct ProgramWindowSetup {
  ProgramWindowHooks hooks;
  // The settings file (INI); empty for the user's own settings of "pz".
  QString settingsFile;
  // Where recovery copies are written: the user's data folder for pz.
  QString recoveryFolder;
};

// The real boxes and dialogs, the user's settings and data folder.
ProgramWindowSetup StandardProgramWindowSetup();

class ProgramWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `appFolder` resolves a bare name as a run does; `mainWindow` is where
  // the window is placed beside the first time.
  ProgramWindow(std::string appFolder, ProgramWindowSetup setup, QWidget* mainWindow);
  ~ProgramWindow() override;

  // --- Opening, as the main window drives it ---

  // The name in the file name field takes effect: the window shows that
  // file, resolved as a run resolves it. Nothing happens when it already
  // shows that name. With unsaved changes it first asks 保存 / 破棄 /
  // キャンセル; false when the user cancelled (the old file stays, and the
  // caller starts nothing) or a save failed.
  bool TakeName(const ProgramFileName& name);
  // Shows the window (placed beside the main window the first time, else
  // where it was, brought back onto a screen when that place is on none),
  // raises it and gives it the focus.
  void ShowRaised();
  // Makes the window active again with the keys going to the editor, as
  // after a box that a run from this window brought up.
  void TakeFocusBack();
  // The main window's parts that the window never covers when it is placed
  // the first time (the drawing area, the command display); the whole main
  // window when none are given.
  void KeepInView(QList<QWidget*> widgets);
  // The name as the user wrote it (the title's NAME) and the file it names.
  const QString& Name() const { return name_; }
  const std::string& Path() const { return path_; }
  bool HasUnsavedChanges() const;

  // --- Saving ---

  // The file on disk is the one the window read or wrote last, or the window
  // follows it before it writes or runs: a text without
  // changes is read again, one whose file is gone stays as unsaved changes,
  // and changes over another program's file are asked about (askChanged).
  // A watch on the file does the same quietly while the text is unchanged.
  //
  // Ctrl+S: writes the text to its file, in the file's encoding and line
  // ends; a text without changes is not written. False when it could not be
  // saved (the user was told) or the user declined; true after 読み込み直す,
  // when the window shows the file as it is.
  bool Save();
  // Ctrl+Shift+S: asks for a name and saves there, in the file's encoding
  // and line ends; the window then edits that file under the chosen name
  // (nameChanged tells the main window's file name field).
  bool SaveAs();
  // Called before a run from this window starts: saves when there are
  // changes, reads the file again when another program changed it. False
  // when the run must not start.
  bool SaveBeforeRun();
  // With unsaved changes, asks 保存 / 破棄 / キャンセル and acts on it. True
  // when the caller may go on (saved, discarded, or nothing to ask).
  bool ResolveUnsaved();
  // Before a run of this window's file that another window starts: with
  // unsaved changes, asks 保存 / 破棄 / キャンセル over `asker`; 保存 saves,
  // 破棄 reads the file into the editor again; without them, a file another
  // program changed is read again. True when the run may start on the text
  // the window then shows.
  bool ResolveBeforeRun(QWidget* asker);
  // Before F5 or F10 in this window starts a run of `fieldName` (the file
  // name field's): true when it names this window's file, or the user
  // agreed to run this window's file instead (askRunShown).
  bool ConfirmRunOf(const ProgramFileName& fieldName);
  // The name of the window's file as a run opens it.
  ProgramFileName FileName() const;
  // True when the window may close now: no changes, or the question was
  // answered with 保存 or 破棄; while the program closes without questions
  // it writes the recovery copy instead and says yes.
  bool MayClose();
  // Writes the unsaved text to the recovery copy of its file. Runs without
  // any question, also from an exit handler; a copy that cannot be written
  // is told on standard error.
  void WriteRecoveryCopy();

  // --- Extension points for running from this window ---

  ProgramEditor& Editor() { return *editor_; }
  // A row above the editor for controls (a speed setting, check boxes).
  QHBoxLayout& ControlRow() { return *controlRow_; }
  // The area beside the editor (a list of variables); hidden until a widget
  // is added to it and ShowSideArea(true) is called. It first takes the
  // width it asks for; the editor takes the rest and every later change of
  // the window's width.
  QVBoxLayout& SideArea() { return *sideLayout_; }
  void ShowSideArea(bool shown);
  // The status line's message (a failure's short text); empty clears it.
  // The window's own notes (read-only, recovery) and the file's encoding
  // and line ends stand beside it.
  void SetStatus(const QString& message);
  QString Status() const;
  // The hint area's text for a failure: its short text with its line and
  // the whole hint; empty when there is none. The warnings of the cursor's
  // line follow it there.
  void SetFailureText(const QString& text);
  QString HintText() const;
  const QLabel& HintArea() const { return *hintArea_; }
  // The warnings of the text shown, each underlined (dotted) in the editor.
  // The window finds those of its text itself whenever it changes; a run's
  // end may add its own with this.
  void SetWarnings(std::vector<ShownWarning> warnings);
  const std::vector<ShownWarning>& Warnings() const { return warnings_; }
  // Adds the warnings a run's end gives (those of what it drew) to the
  // text's own; their ranges are bytes of `program`, the text the run read.
  // The next change of the text finds the text's own again.
  void AddRunWarnings(std::string_view program, const std::vector<Warning>& warnings);
  // Takes away the failure's band, underlines and texts (a new run).
  void ClearFailure();
  // While a run goes on the text is read-only (typing says so in the
  // status line); a file too large to edit stays read-only either way.
  void SetRunning(bool running);
  bool Running() const { return running_; }
  // The run commands the state of the run allows.
  void SetRunCommands(const RunCommands& commands);
  // The tool bar and its actions: "runAction", "stepAction", "stopAction",
  // "saveAction", "clearAction".
  QToolBar& Tools() { return *tools_; }
  // The editor's zoom, in steps from the default size (Ctrl+plus,
  // Ctrl+minus, Ctrl+0), kept with the window's settings; the hint area
  // below the editor follows it.
  int Zoom() const;
  // The window's settings (size and place are kept under "ProgramWindow/";
  // other settings of the window go into that group too).
  std::unique_ptr<QSettings> Settings() const;

 signals:
  // F5 in this window: run as 実行 does (ConfirmRunOf and SaveBeforeRun
  // come first, as the receiver decides).
  void runRequested();
  // F10 in this window, likewise.
  void stepRequested();
  // Esc in this window.
  void stopRequested();
  // The tool bar's クリア: clear the drawing as the main window's クリア does.
  void clearRequested();
  // 名前を付けて保存 made `name` the window's file.
  void nameChanged(const QString& name);
  // The window was shown, and was closed (hidden) after MayClose agreed.
  void opened();
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildParts();
  void buildTools();
  void buildFindRow(QVBoxLayout& column);
  void buildKeys();
  void find(bool backwards);
  void goToLine();
  void setZoom(int steps);
  void clearMarks();
  void findWarnings();
  void showHintText();
  void updateSaveAction();
  void updateFormat();
  void open(const ProgramFileName& name, bool offerRecovery = true);
  bool followDisk();
  void reloadFromDisk();
  void watchFile();
  void checkDisk();
  void offerRecoveryCopy();
  void restore(const QString& text);
  void recoveryDone();
  QString editedText() const;
  bool saveTo(const std::string& path, TextEncoding encoding);
  std::optional<QString> writeOffTheEventLoop(const std::string& path, const std::string& bytes);
  std::optional<std::string> encodedText(TextEncoding& encoding);
  void updateTitle();
  bool fileLocked() const;
  void updateReadOnly();
  void noteModified(bool modified);
  void placeFirstTime();
  void keepGeometry() const;

  std::string appFolder_;
  ProgramWindowSetup setup_;
  QWidget* mainWindow_;
  ProgramEditor* editor_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QWidget* side_ = nullptr;
  QVBoxLayout* sideLayout_ = nullptr;
  QHBoxLayout* controlRow_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* note_ = nullptr;
  QLabel* format_ = nullptr;    // the file's encoding and line ends
  QLabel* hintArea_ = nullptr;
  QFont hintFont_;  // the hint area's font before the zoom
  QWidget* findRow_ = nullptr;
  QLineEdit* findField_ = nullptr;
  QToolBar* tools_ = nullptr;
  QAction* runAction_ = nullptr;
  QAction* stepAction_ = nullptr;
  QAction* stopAction_ = nullptr;
  QAction* saveAction_ = nullptr;
  QAction* clearAction_ = nullptr;
  QString failureText_;
  std::vector<ShownWarning> warnings_;
  QTimer* warningTimer_ = nullptr;  // finds the warnings a moment after the text changed
  RunCommands commands_;
  bool recoveryDue_ = false;
  // The text is a restored recovery copy, kept until it is saved or
  // discarded; the whole of it, when the editor shows only its beginning.
  bool recovered_ = false;
  std::optional<QString> wholeRecovered_;
  QList<QWidget*> keptInView_;  // a recovery copy is offered once the window is on screen
  QString name_;
  QByteArray bytes_;  // the name as a run opens it: the bytes given, where they were
  std::string path_;
  bool hasFile_ = false;  // a name has taken effect
  LoadedProgram file_;    // how the file was read: encoding, line ends, bytes
  bool running_ = false;
  bool placed_ = false;
  int emergencyTask_ = 0;  // the recovery copy's task while there are changes
  QFileSystemWatcher* watcher_ = nullptr;  // the file and its folder
  QTimer* diskTimer_ = nullptr;  // looks at the file a moment after the watch saw a change
  bool diskCheckDue_ = false;    // a change seen during a run, looked at after it
  BackgroundWrite* save_ = nullptr;  // the save under way
  bool closeAfterSave_ = false;      // a close came while it was
};

}  // namespace pz
