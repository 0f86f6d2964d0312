#include "ui/mainwindow/Form1.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <cerrno>

#include "base/AppFolder.h"
#include "ui/common/AboutBox.h"
#include "ui/mainwindow/FileTransfer.h"
#include "ui/programwindow/ProgramWatch.h"

namespace pz {
namespace {

// The client area centred on the primary screen.
QRect centredPlace() {
  QScreen* screen = QGuiApplication::primaryScreen();
  QRect available = screen ? screen->availableGeometry() : QRect(0, 0, kMainWidth, kMainHeight);
  return QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(kMainWidth, kMainHeight), available);
}

}  // namespace

FormSetup StartupSetup(const std::optional<ProgramFileName>& file) {
  FormSetup setup;
  setup.appFolder = ApplicationFolder();
  if (file) setup.programFile = *file;
  return setup;
}

Form1::Form1(FormSetup setup)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      setup_(std::move(setup)), session_(setup_.appFolder), controls_(BuildMainControls(*this, session_.Drawing())) {
  setObjectName("Form1");
  setWindowTitle(QString::fromUtf8(kMainTitle));
  setWindowIcon(ProgramIcon());
  setFixedSize(kMainWidth, kMainHeight);
  setGeometry(centredPlace());
  setAcceptDrops(true);
  controls_.text5->setText(setup_.programFile.text);
  fieldName_ = setup_.programFile;
  connect(controls_.text5, &QLineEdit::textEdited, this, [this](const QString& text) { fieldName_ = text; });
  connectButtons();
  connectSession();
  connectPopup();
}

void Form1::connectButtons() {
  const MainControls& c = controls_;
  connect(c.command1, &QPushButton::clicked, this, &Form1::command1Click);
  connect(c.command2, &QPushButton::clicked, this, &Form1::command2Click);
  connect(c.command3, &QPushButton::clicked, this, &Form1::command3Click);
  connect(c.command4, &QPushButton::clicked, this, &Form1::command4Click);
  connect(c.command5, &QPushButton::clicked, this, &QWidget::close);
  connect(c.command6, &QPushButton::clicked, this, &Form1::command6Click);
  connect(c.command7, &QPushButton::clicked, this, &Form1::command7Click);
  connect(c.runKey, &QShortcut::activated, this, [this] {
    runFromProgram_ = false;
    StartRun();
  });
  connect(c.stopKey, &QShortcut::activated, &session_, &RunSession::Stop);
}

void Form1::connectSession() {
  connect(&session_, &RunSession::progressed, this, &Form1::showProgress);
  connect(&session_, &RunSession::ended, this, &Form1::runEnded);
  connect(&session_, &RunSession::stateChanged, this, [this] {
    if (!beginning_) ShowRunState(controls_, session_.Running());
  });
}

void Form1::connectPopup() {
  connect(controls_.picture1, &DrawingArea::popupRequested, this, [this](const QPoint& at) {
    if (!session_.Running()) controls_.mnPic->popup(at);
  });
  connect(controls_.mnPicCopy, &QAction::triggered, this, [this] { CopyToClipboard(session_.Image()); });
  connect(controls_.mnPicSave, &QAction::triggered, this, &Form1::saveDrawing);
  connect(controls_.mnPicProgram, &QAction::triggered, this, &Form1::ShowProgramWindow);
}

// Open: a confirmed choice goes into the file name field; a cancel leaves it.
void Form1::command1Click() {
  std::optional<QString> chosen = setup_.hooks.chooseProgram(this, lastProgram_);
  if (!chosen) return;
  lastProgram_ = *chosen;
  controls_.text5->setText(*chosen);
  fieldName_ = *chosen;
  programTakesName();
}

// The program window is made on first use, so that until then the window
// does exactly what it did without it. F5 in it runs as 実行 does.
void Form1::ShowProgramWindow() {
  if (!program_) {
    program_ = std::make_unique<ProgramWindow>(setup_.appFolder, setup_.program, this);
    program_->KeepInView({controls_.picture1, controls_.text1});
    connect(program_.get(), &ProgramWindow::runRequested, this, [this] { programRun(&Form1::StartRun); });
    connect(program_.get(), &ProgramWindow::stepRequested, this, [this] { programRun(&Form1::StepRun); });
    connect(program_.get(), &ProgramWindow::stopRequested, this, &Form1::StopRun);
    connect(program_.get(), &ProgramWindow::clearRequested, this, &Form1::command3Click);
    connect(program_.get(), &ProgramWindow::nameChanged, controls_.text5, &QLineEdit::setText);
    auto* watch = new ProgramWatch(*program_, session_, *controls_.picture1);
    // A value typed into a field moves the turtle to where the next
    // statement will start.
    for (QLineEdit* field : {controls_.text2, controls_.text3, controls_.text4}) {
      connect(field, &QLineEdit::textEdited, watch, [this, watch] {
        TurtleState next;
        if (NextState(controls_, session_.Panel(), next)) watch->PlaceTurtle(next);
      });
    }
    // The watch marks a failure's place before the message box comes up:
    // the window's own report of the end follows the watch's.
    disconnect(&session_, &RunSession::ended, this, &Form1::runEnded);
    connect(&session_, &RunSession::ended, this, &Form1::runEnded);
  }
  if (program_->isVisible() && session_.Running()) return program_->ShowRaised();
  if (!program_->TakeName(programName()) && !program_->isVisible()) return;
  program_->ShowRaised();
}

// The file name field's text takes effect in the open program window; false
// when the user cancelled its question about unsaved changes.
bool Form1::programTakesName() {
  if (!program_ || !program_->isVisible()) return true;
  return program_->TakeName(programName());
}

// The run button runs, or stops the run that goes on.
void Form1::command2Click() {
  if (session_.Running()) return session_.Stop();
  runFromProgram_ = false;
  StartRun();
}

// F5 or F10 in the program window runs the text it shows: a file name field
// that names another file is first set to the window's (when the user
// agrees), and the window's changes are saved.
void Form1::programRun(void (Form1::*run)()) {
  if (!session_.Running()) {
    if (!program_->ConfirmRunOf(programName())) return;
    if (fieldName_.text != program_->Name() || controls_.text5->text() != program_->Name()) {
      fieldName_ = program_->FileName();
      controls_.text5->setText(fieldName_.text);
    }
    if (!program_->SaveBeforeRun()) return;
  }
  runFromProgram_ = true;
  (this->*run)();
}

void Form1::StartRun() {
  if (session_.Paused()) return session_.Resume();
  if (!session_.Running()) beginRun(&RunSession::Begin);
}

void Form1::StepRun() {
  if (session_.Running()) {
    session_.StepOne(programName());
    return;
  }
  beginRun(&RunSession::StepOne);
}

// Takes the fields as the user left them and starts the run with `begin`; a
// program that cannot be started ends there, reported as a run's end is.
// The program window shows the file that runs, and a run started here asks
// first about its unsaved changes to that file.
//
// The buttons and fields take the run's state once `begin` returns, which
// has run the first batch: no event is handled in between, and a run that
// ended in it leaves them as they were, so nothing of them is repainted. A
// run's end within `begin` shows the idle state itself, before its message.
void Form1::beginRun(Key (RunSession::*begin)(const ProgramFileName&)) {
  if (!programTakesName()) return;
  if (program_ && program_->isVisible() && !program_->ResolveBeforeRun(this)) return;
  ReadFields(controls_, session_.Panel());
  beginning_ = true;
  (session_.*begin)(programName());
  beginning_ = false;
  ShowRunState(controls_, session_.Running());
}

void Form1::command3Click() {
  session_.Clear();
  showProgress();
}

// Single step: the command display's statement, with the last run's variables.
void Form1::command4Click() {
  ReadFields(controls_, session_.Panel());
  session_.SingleStep();
}

void Form1::command6Click() {
  std::string page = BesideApplication(setup_.appFolder, "Help/DORuzaViraz.html");
  setup_.hooks.openUrl(LocalFileUrl(QByteArray::fromStdString(page)));
}

void Form1::command7Click() {
  setup_.hooks.beep();
  setup_.hooks.showAbout();
}

// One save at a time: the window answers while it writes, but a second save
// waits for nothing. A save given up because the window closed tells nothing.
void Form1::saveDrawing() {
  if (save_) return;
  std::optional<QString> name = setup_.hooks.chooseSaveName(this);
  if (!name) return;
  std::optional<WriteJob> job = DrawingSave(*name, session_.Drawing());
  int error = EFBIG;
  if (job) {
    BackgroundWrite write(std::move(*job));
    save_ = &write;
    error = write.Wait();
    save_ = nullptr;
  }
  if (error != 0 && error != ECANCELED) setup_.hooks.showMessage(this, SaveFailureMessage(*name, error));
}

void Form1::showProgress() {
  ShowChangedFields(controls_, session_.Panel());
  controls_.picture1->ShowChanged(session_.TakeDirty());
}

void Form1::runEnded(Key key) {
  ShowRunState(controls_, false);
  if (IsFailure(key)) report(key);
}

void Form1::report(Key key) {
  bool there = runFromProgram_ && program_ && program_->isVisible();
  QWidget* parent = there ? static_cast<QWidget*>(program_.get()) : this;
  setup_.hooks.showMessage(parent, MessageText(KeyMessage(key, session_.ProgramName())));
  if (there) program_->TakeFocusBack();
}

// Closing by any means gives up a save under way, stops a run and deletes
// the store; unsaved changes in the program window are asked about first,
// and a cancel keeps both open (and the save going).
void Form1::closeEvent(QCloseEvent* event) {
  if (program_ && program_->isVisible() && !program_->close()) return event->ignore();
  if (save_) save_->Cancel();
  session_.Close();
  event->accept();
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
  if (!session_.Running() && DroppedFile(event->mimeData())) event->acceptProposedAction();
}

// A dropped file's name goes into the file name field, its bytes kept.
void Form1::dropEvent(QDropEvent* event) {
  std::optional<ProgramFileName> file = DroppedProgram(event->mimeData());
  if (!file || session_.Running()) return;
  controls_.text5->setText(file->text);
  fieldName_ = *file;
  event->acceptProposedAction();
}

// The name a run opens: the field's text, or the bytes it was given as while
// the text still reads as they do.
ProgramFileName Form1::programName() const {
  if (fieldName_.text == controls_.text5->text()) return fieldName_;
  return ProgramFileName(controls_.text5->text());
}

}  // namespace pz
