#include "ui/programwindow/ProgramWindow.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <unistd.h>

#include "base/AppFolder.h"
#include "ui/app/EmergencyExit.h"
#include "ui/common/WindowHooks.h"

namespace pz {
namespace {

constexpr int kFirstWidth = 560, kFirstHeight = 480;
const char* const kGeometryKey = "ProgramWindow/geometry";

QString utf8(const char* text) { return QString::fromUtf8(text); }

// A question titled "PZ" with the given buttons; the one pressed.
QAbstractButton* ask(QWidget* parent, const QString& text, const std::vector<QString>& buttons,
                     std::vector<QAbstractButton*>& made) {
  QMessageBox box(QMessageBox::Question, "PZ", text, QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  for (std::size_t i = 0; i < buttons.size(); ++i)
    made.push_back(box.addButton(buttons[i], i + 1 == buttons.size() ? QMessageBox::RejectRole
                                                                      : QMessageBox::AcceptRole));
  box.setDefaultButton(static_cast<QPushButton*>(made.front()));
  box.setEscapeButton(made.back());
  box.exec();
  return box.clickedButton();
}

UnsavedAnswer askUnsaved(QWidget* parent, const QString& name) {
  std::vector<QAbstractButton*> b;
  QAbstractButton* pressed =
      ask(parent, utf8("「%1」の変更を保存しますか？").arg(name), {utf8("保存"), utf8("破棄"), utf8("キャンセル")}, b);
  return pressed == b[0] ? UnsavedAnswer::save : pressed == b[1] ? UnsavedAnswer::discard : UnsavedAnswer::cancel;
}

bool askYesNo(QWidget* parent, const QString& text) {
  std::vector<QAbstractButton*> b;
  return ask(parent, text, {utf8("はい"), utf8("いいえ")}, b) == b[0];
}

std::optional<QString> chooseSaveName(QWidget* parent, const QString& current) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(utf8(kProgramFilter));
  dialog.setDefaultSuffix("txt");
  if (!current.isEmpty()) dialog.selectFile(current);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

}  // namespace

ProgramWindowSetup StandardProgramWindowSetup() {
  ProgramWindowSetup setup;
  setup.hooks.askUnsaved = askUnsaved;
  setup.hooks.chooseSaveName = chooseSaveName;
  setup.hooks.offerUtf8 = [](QWidget* parent, const QString& name) {
    return askYesNo(parent, utf8("「%1」には Shift_JIS でそのまま書き戻せない文字があります。\n"
                                 "UTF-8 で保存しますか？").arg(name));
  };
  setup.hooks.offerRecovery = [](QWidget* parent, const QString& name) {
    return askYesNo(parent, utf8("「%1」には、前回の終了時に保存されなかった変更が残っています。\n"
                                 "その変更を復元しますか？").arg(name));
  };
  setup.hooks.showMessage = [](QWidget* parent, const QString& message) {
    MakeMessageBox(message, parent)->exec();
  };
  setup.recoveryFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("recovery");
  return setup;
}

ProgramWindow::ProgramWindow(std::string appFolder, ProgramWindowSetup setup, QWidget* mainWindow)
    : appFolder_(std::move(appFolder)), setup_(std::move(setup)), mainWindow_(mainWindow) {
  setObjectName("ProgramWindow");
  setAttribute(Qt::WA_QuitOnClose, false);
  if (mainWindow_) setWindowIcon(mainWindow_->windowIcon());
  buildParts();
  buildKeys();
  connect(editor_->document(), &QTextDocument::modificationChanged, this, &ProgramWindow::noteModified);
  updateTitle();
}

ProgramWindow::~ProgramWindow() { RemoveEmergencyTask(emergencyTask_); }

// The control row and the splitter of editor and side area, above the status line.
void ProgramWindow::buildParts() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(4, 4, 4, 0);
  controlRow_ = new QHBoxLayout;
  column->addLayout(controlRow_);
  splitter_ = new QSplitter(Qt::Horizontal, central);
  editor_ = new ProgramEditor(splitter_);
  side_ = new QWidget(splitter_);
  side_->setObjectName("ProgramSideArea");
  sideLayout_ = new QVBoxLayout(side_);
  sideLayout_->setContentsMargins(0, 0, 0, 0);
  side_->hide();
  splitter_->setStretchFactor(0, 1);  // the side area keeps the width it asks for
  splitter_->setStretchFactor(1, 0);
  column->addWidget(splitter_, 1);
  setCentralWidget(central);
  status_ = new QLabel(this);
  status_->setObjectName("ProgramStatus");
  status_->setTextFormat(Qt::PlainText);
  note_ = new QLabel(this);
  note_->setObjectName("ProgramNote");
  note_->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(status_, 1);
  statusBar()->addPermanentWidget(note_);
}

void ProgramWindow::buildKeys() {
  auto key = [this](const QKeySequence& sequence, auto slot) {
    connect(new QShortcut(sequence, this), &QShortcut::activated, this, slot);
  };
  key(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Save(); });
  key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { SaveAs(); });
  key(QKeySequence(Qt::Key_F5), [this] {
    if (SaveBeforeRun()) emit runRequested();
  });
  key(QKeySequence(Qt::Key_F10), [this] {
    if (SaveBeforeRun()) emit stepRequested();
  });
  key(QKeySequence(Qt::Key_Escape), [this] { emit stopRequested(); });
}

bool ProgramWindow::TakeName(const ProgramFileName& name) {
  if (hasFile_ && name.text == name_ && name.bytes == bytes_) return true;
  if (!ResolveUnsaved()) return false;
  open(name);
  return true;
}

// Reads the named file into the editor; the notes say what kind of file it is.
void ProgramWindow::open(const ProgramFileName& name) {
  name_ = name.text;
  bytes_ = name.bytes;
  path_ = ResolveProgramName(bytes_.toStdString(), appFolder_);
  file_ = LoadProgramFile(path_);
  hasFile_ = true;
  editor_->Load(file_.text, file_.ends);
  QString note;
  if (file_.state == LoadedProgram::State::missing) note = utf8("新しいファイル");
  if (file_.state == LoadedProgram::State::unreadable) note = utf8("読み込めません: ") + file_.problem;
  if (file_.readOnly)
    note = utf8("大きすぎるため読み取り専用です（2 MB まで、1 行 10,000 文字まで編集できます）");
  note_->setText(note);
  updateReadOnly();
  updateTitle();
  offerRecoveryCopy();
}

// A recovery copy that differs from the file is offered once: accepted, its
// text is edited as unsaved changes; either way the copy is then removed.
void ProgramWindow::offerRecoveryCopy() {
  if (setup_.recoveryFolder.isEmpty() || editor_->isReadOnly()) return;
  std::string copy = RecoveryCopyPath(setup_.recoveryFolder, path_);
  LoadedProgram recovered = LoadProgramFile(copy);
  if (recovered.state != LoadedProgram::State::file) return;
  if (recovered.text != file_.text && setup_.hooks.offerRecovery(this, name_)) {
    editor_->Load(recovered.text, recovered.ends);
    editor_->document()->setModified(true);
    note_->setText(utf8("前回の変更を復元しました（未保存）"));
  }
  ::unlink(copy.c_str());
}

void ProgramWindow::ShowRaised() {
  if (!placed_) placeFirstTime();
  show();
  raise();
  activateWindow();
  editor_->setFocus();
}

bool ProgramWindow::HasUnsavedChanges() const { return hasFile_ && editor_->document()->isModified(); }

bool ProgramWindow::Save() {
  if (!hasFile_ || fileLocked()) return false;
  if (!HasUnsavedChanges() && file_.state == LoadedProgram::State::file) return true;
  return saveTo(path_, file_.encoding);
}

bool ProgramWindow::SaveAs() {
  if (!hasFile_ || fileLocked()) return false;
  std::optional<QString> chosen = setup_.hooks.chooseSaveName(this, QFile::decodeName(QByteArray::fromStdString(path_)));
  if (!chosen) return false;
  std::string path = QFile::encodeName(*chosen).toStdString();
  if (!saveTo(path, file_.encoding)) return false;
  path_ = path;
  name_ = *chosen;
  bytes_ = QByteArray::fromStdString(path);
  updateTitle();
  emit nameChanged(name_);
  return true;
}

bool ProgramWindow::SaveBeforeRun() { return !HasUnsavedChanges() || Save(); }

bool ProgramWindow::ResolveUnsaved() {
  if (!HasUnsavedChanges()) return true;
  switch (setup_.hooks.askUnsaved(this, name_)) {
    case UnsavedAnswer::save: return Save();
    case UnsavedAnswer::discard: editor_->document()->setModified(false); return true;
    case UnsavedAnswer::cancel: break;
  }
  return false;
}

bool ProgramWindow::MayClose() {
  if (!ClosingWithoutQuestions()) return ResolveUnsaved();
  WriteRecoveryCopy();
  return true;
}

void ProgramWindow::WriteRecoveryCopy() {
  if (!HasUnsavedChanges() || setup_.recoveryFolder.isEmpty()) return;
  QDir().mkpath(setup_.recoveryFolder);
  QByteArray text = editor_->TextWithLineEnds(file_.usualEnd).toUtf8();
  WriteProgramFile(RecoveryCopyPath(setup_.recoveryFolder, path_), text.toStdString());
}

// The text's bytes in `encoding`; a Shift_JIS file whose text cannot be
// written back exactly is offered UTF-8 instead (and `encoding` changes).
// Nothing when the user declines.
std::optional<std::string> ProgramWindow::encodedText(TextEncoding& encoding) {
  QString text = editor_->TextWithLineEnds(file_.usualEnd);
  std::optional<std::string> bytes;
  bool exact = encoding != TextEncoding::shiftJis || file_.exactInShiftJis;
  if (exact) bytes = EncodeProgramText(text, encoding);
  if (bytes) return bytes;
  if (!setup_.hooks.offerUtf8(this, name_)) return std::nullopt;
  encoding = TextEncoding::utf8;
  return EncodeProgramText(text, encoding);
}

// Writes the text; bytes equal to the file's are not written again.
bool ProgramWindow::saveTo(const std::string& path, TextEncoding encoding) {
  std::optional<std::string> bytes = encodedText(encoding);
  if (!bytes) return false;
  bool same = path == path_ && file_.state == LoadedProgram::State::file && *bytes == file_.bytes;
  if (!same) {
    if (std::optional<QString> failure = WriteProgramFile(path, *bytes)) {
      QString shown = QFile::decodeName(QByteArray::fromStdString(path));
      setup_.hooks.showMessage(this, utf8("「%1」を保存できませんでした。\n%2").arg(shown, *failure));
      return false;
    }
  }
  file_.bytes = std::move(*bytes);
  file_.encoding = encoding;
  file_.exactInShiftJis = true;
  file_.state = LoadedProgram::State::file;
  note_->clear();
  editor_->document()->setModified(false);
  return true;
}

void ProgramWindow::ShowSideArea(bool shown) { side_->setVisible(shown); }

void ProgramWindow::SetStatus(const QString& message) { status_->setText(message); }

QString ProgramWindow::Status() const { return status_->text(); }

void ProgramWindow::SetRunning(bool running) {
  running_ = running;
  updateReadOnly();
}

std::unique_ptr<QSettings> ProgramWindow::Settings() const {
  if (setup_.settingsFile.isEmpty()) return std::make_unique<QSettings>("pz", "pz");
  return std::make_unique<QSettings>(setup_.settingsFile, QSettings::IniFormat);
}

void ProgramWindow::updateTitle() {
  QString modified = HasUnsavedChanges() ? "*" : "";
  setWindowTitle(modified + utf8("プログラム - ") + name_);
}

// A file shown shortened, or not read at all, is never written from here.
bool ProgramWindow::fileLocked() const {
  return file_.readOnly || file_.state == LoadedProgram::State::unreadable;
}

void ProgramWindow::updateReadOnly() { editor_->setReadOnly(running_ || fileLocked()); }

// While there are changes, an exit without questions writes them to the
// recovery copy.
void ProgramWindow::noteModified(bool modified) {
  updateTitle();
  if (modified && emergencyTask_ == 0) emergencyTask_ = AddEmergencyTask([this] { WriteRecoveryCopy(); });
  if (!modified && emergencyTask_ != 0) {
    RemoveEmergencyTask(emergencyTask_);
    emergencyTask_ = 0;
  }
}

// Where it was last time; else beside the main window, on the side with
// more room on the main window's screen, inside that screen.
void ProgramWindow::placeFirstTime() {
  placed_ = true;
  std::unique_ptr<QSettings> settings = Settings();
  if (restoreGeometry(settings->value(kGeometryKey).toByteArray())) return;
  QScreen* screen = mainWindow_ ? mainWindow_->screen() : QGuiApplication::primaryScreen();
  QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  QRect main = mainWindow_ ? mainWindow_->frameGeometry() : QRect(room.topLeft(), QSize(0, 0));
  int width = std::min(kFirstWidth, room.width()), height = std::min(kFirstHeight, room.height());
  int right = room.right() - main.right(), left = main.left() - room.left();
  int x = right >= left ? main.right() + 1 : main.left() - width;
  x = std::clamp(x, room.left(), room.right() + 1 - width);
  int y = std::clamp(main.top(), room.top(), room.bottom() + 1 - height);
  setGeometry(x, y, width, height);
}

void ProgramWindow::keepGeometry() const {
  std::unique_ptr<QSettings> settings = Settings();
  settings->setValue(kGeometryKey, saveGeometry());
}

void ProgramWindow::closeEvent(QCloseEvent* event) {
  if (!MayClose()) return event->ignore();
  keepGeometry();
  editor_->document()->setModified(false);
  hasFile_ = false;
  event->accept();
  emit closed();
}

void ProgramWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  emit opened();
}

}  // namespace pz
