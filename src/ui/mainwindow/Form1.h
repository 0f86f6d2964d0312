// The main window: its controls and the wiring of every action to the run
// session, the dialogs and the desktop.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>

#include "base/Key.h"
#include "ui/mainwindow/MainControls.h"
#include "ui/programwindow/ProgramWindow.h"
#include "ui/common/BackgroundWrite.h"
#include "ui/common/ProgramFileName.h"
#include "ui/common/RunSession.h"
#include "ui/common/WindowHooks.h"

namespace pz {

struct FormSetup {
  std::string appFolder;                // the store's first place, help and examples
  ProgramFileName programFile = QString("demo1.txt");  // the file name field's first name
  WindowHooks hooks = StandardHooks();
  ProgramWindowSetup program = StandardProgramWindowSetup();
};

// The setup of the program as started: the executable's folder, and the
// program file named on the command line, when there is one.
FormSetup StartupSetup(const std::optional<ProgramFileName>& file);

class Form1 : public QWidget {
  Q_OBJECT

 public:
  explicit Form1(FormSetup setup);

  const MainControls& Controls() const { return controls_; }
  RunSession& Session() { return session_; }
  // The program window, once F2 or the popup opened it; null before that.
  ProgramWindow* Program() { return program_.get(); }
  // Opens the program window on the file named in the file name field, or
  // raises it.
  void ShowProgramWindow();

  // What the program window asks of a run. StartRun() is the run button's
  // start (a held run goes on instead); StepRun() runs the next statement,
  // starting a run as the run button does when none goes on, and holds the
  // run before the statement after it; StopRun() ends the run quietly.
  void StartRun();
  void StepRun();
  void StopRun() { session_.Stop(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void connectButtons();
  void connectSession();
  void connectPopup();
  void command1Click();
  void command2Click();
  void beginRun(Key (RunSession::*begin)(const ProgramFileName&));
  void programRun(void (Form1::*run)());
  ProgramFileName programName() const;
  void command3Click();
  void command4Click();
  void command6Click();
  void command7Click();
  void saveDrawing();
  void showProgress();
  void runEnded(Key key);
  void report(Key key);
  bool programTakesName();

  FormSetup setup_;
  RunSession session_;
  MainControls controls_;
  QString lastProgram_;  // the open dialog's last confirmed choice
  // The name the file name field's text stands for: the bytes of the command
  // line's or a drop's name until the user edits the field.
  ProgramFileName fieldName_;
  std::unique_ptr<ProgramWindow> program_;
  // The last run was started from the program window: its end's message
  // comes over that window, which has the keys again afterwards.
  bool runFromProgram_ = false;
  // Within beginRun: the run's state is shown once the start returns.
  bool beginning_ = false;
  BackgroundWrite* save_ = nullptr;  // the drawing's save under way
};

}  // namespace pz
