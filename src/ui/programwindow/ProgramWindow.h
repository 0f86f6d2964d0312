// The program window: a second, resizable window beside the main window that
// shows and edits the program file named in the main window's file name
// field. The main window creates it on first use (F2, or the drawing area's
// popup item "プログラムを表示..."); while it is closed it does nothing at all.
//
// Its parts, from the top: a row for controls (ControlRow), the editor with
// a side area beside it (SideArea), and a status line at the bottom.
#pragma once

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSettings>
#include <QString>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/programwindow/ProgramEditor.h"
#include "ui/programwindow/ProgramFile.h"
#include "ui/common/ProgramFileName.h"

class QShortcut;
class QSplitter;

namespace pz {

// The answer to "save the changes first?".
enum class UnsavedAnswer { save, discard, cancel };

// The program window's questions and dialogs; a test replaces them.
struct ProgramWindowHooks {
  // 保存 / 破棄 / キャンセル for the unsaved changes of the file `name`.
  std::function<UnsavedAnswer(QWidget* parent, const QString& name)> askUnsaved;
  // The 名前を付けて保存 dialog, starting at `current`: the chosen name, or
  // nothing when the user cancels.
  std::function<std::optional<QString>(QWidget* parent, const QString& current)> chooseSaveName;
  // The text cannot be written back in Shift_JIS exactly: true to save it
  // as UTF-8 instead.
  std::function<bool(QWidget* parent, const QString& name)> offerUtf8;
  // A recovery copy of `name` was left by an exit without questions: true
  // to edit it instead of the file's saved text.
  std::function<bool(QWidget* parent, const QString& name)> offerRecovery;
  // A message box titled "PZ" with an OK button.
  std::function<void(QWidget* parent, const QString& message)> showMessage;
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
  // where it was), raises it and gives it the focus.
  void ShowRaised();
  // The name as the user wrote it (the title's NAME) and the file it names.
  const QString& Name() const { return name_; }
  const std::string& Path() const { return path_; }
  bool HasUnsavedChanges() const;

  // --- Saving ---

  // Ctrl+S: writes the text to its file, in the file's encoding and line
  // ends; a text without changes is not written. False when it could not be
  // saved (the user was told) or the user declined.
  bool Save();
  // Ctrl+Shift+S: asks for a name and saves there, in the file's encoding
  // and line ends; the window then edits that file under the chosen name
  // (nameChanged tells the main window's file name field).
  bool SaveAs();
  // Called before a run from this window starts: saves when there are
  // changes. False when the run must not start.
  bool SaveBeforeRun();
  // With unsaved changes, asks 保存 / 破棄 / キャンセル and acts on it. True
  // when the caller may go on (saved, discarded, or nothing to ask).
  bool ResolveUnsaved();
  // True when the window may close now: no changes, or the question was
  // answered with 保存 or 破棄; while the program closes without questions
  // it writes the recovery copy instead and says yes.
  bool MayClose();
  // Writes the unsaved text to the recovery copy of its file. Runs without
  // any question, also from an exit handler.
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
  // The status line's message (a failure, a hint); empty clears it. The
  // window's own notes (read-only, recovery) stand beside it.
  void SetStatus(const QString& message);
  QString Status() const;
  // While a run goes on the text is read-only; a file too large to edit
  // stays read-only either way.
  void SetRunning(bool running);
  bool Running() const { return running_; }
  // The window's settings (size and place are kept under "ProgramWindow/";
  // other settings of the window go into that group too).
  std::unique_ptr<QSettings> Settings() const;

 signals:
  // F5 in this window, after SaveBeforeRun agreed: run as 実行 does.
  void runRequested();
  // F10 in this window, after SaveBeforeRun agreed.
  void stepRequested();
  // Esc in this window.
  void stopRequested();
  // 名前を付けて保存 made `name` the window's file.
  void nameChanged(const QString& name);
  // The window was shown, and was closed (hidden) after MayClose agreed.
  void opened();
  void closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void buildParts();
  void buildKeys();
  void open(const ProgramFileName& name);
  void offerRecoveryCopy();
  bool saveTo(const std::string& path, TextEncoding encoding);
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
  QString name_;
  QByteArray bytes_;  // the name as a run opens it: the bytes given, where they were
  std::string path_;
  bool hasFile_ = false;  // a name has taken effect
  LoadedProgram file_;    // how the file was read: encoding, line ends, bytes
  bool running_ = false;
  bool placed_ = false;
  int emergencyTask_ = 0;  // the recovery copy's task while there are changes
};

}  // namespace pz
