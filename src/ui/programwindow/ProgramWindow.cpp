#include "ui/programwindow/ProgramWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemWatcher>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "base/AppFolder.h"
#include "base/LocaleText.h"
#include "engine/Warnings.h"
#include "ui/common/BackgroundWrite.h"
#include "ui/common/EmergencyTasks.h"
#include "ui/common/WindowHooks.h"
#include "ui/common/FieldPaste.h"
#include "ui/programwindow/ProgramPlace.h"
#include "ui/programwindow/RecoveryCopy.h"
#include "ui/programwindow/ShownText.h"

namespace pz {
namespace {

constexpr int kFirstWidth = 560, kFirstHeight = 480;
const char* const kGeometryKey = "ProgramWindow/geometry";
const char* const kZoomKey = "ProgramWindow/zoom";
// The editor's zoom goes this many steps down and up from the default size.
constexpr int kLeastZoom = -4, kMostZoom = 24;
// Warnings are found this long after the last change of the text.
constexpr int kWarningMilliseconds = 250;
// The file is looked at this long after its watch saw a change: an editor
// that writes in steps has finished by then.
constexpr int kDiskMilliseconds = 100;

QString utf8(const char* text) { return QString::fromUtf8(text); }

// A question titled "PZ" with the given buttons, the first the default
// unless `defaultIndex` names another; the one pressed.
QAbstractButton* ask(QWidget* parent, const QString& text, const std::vector<QString>& buttons,
                     std::vector<QAbstractButton*>& made, std::size_t defaultIndex = 0) {
  QMessageBox box(QMessageBox::Question, "PZ", text, QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  for (std::size_t i = 0; i < buttons.size(); ++i)
    made.push_back(box.addButton(buttons[i], i + 1 == buttons.size() ? QMessageBox::RejectRole
                                                                      : QMessageBox::AcceptRole));
  box.setDefaultButton(static_cast<QPushButton*>(made.at(defaultIndex)));
  box.setEscapeButton(made.back());
  box.exec();
  return box.clickedButton();
}

UnsavedAnswer askUnsaved(QWidget* parent, const QString& name) {
  std::vector<QAbstractButton*> b;
  QAbstractButton* pressed = ask(parent, utf8("「%1」の変更を保存しますか？").arg(name),
                                 {utf8("保存(&S)"), utf8("破棄(&D)"), utf8("キャンセル")}, b);
  return pressed == b[0] ? UnsavedAnswer::save : pressed == b[1] ? UnsavedAnswer::discard : UnsavedAnswer::cancel;
}

ChangedAnswer askChanged(QWidget* parent, const QString& name) {
  std::vector<QAbstractButton*> b;
  QString text = utf8("ほかのプログラムが「%1」を変更しました。\n"
                      "読み込み直すとこのウィンドウでの変更が、上書きするとほかのプログラムの変更が失われます。")
                     .arg(name);
  // Either button drops someone's changes: Enter and Esc drop nothing.
  QAbstractButton* pressed = ask(parent, text, {utf8("読み込み直す(&R)"), utf8("上書きする(&O)"), utf8("キャンセル")}, b, 2);
  return pressed == b[0] ? ChangedAnswer::reload : pressed == b[1] ? ChangedAnswer::overwrite : ChangedAnswer::cancel;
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

std::optional<int> askLine(QWidget* parent, int current, int lines) {
  bool ok = false;
  int line = QInputDialog::getInt(parent, "PZ", utf8("行番号（1〜%1）:").arg(lines), current, 1, lines, 1, &ok);
  if (!ok) return std::nullopt;
  return line;
}

// The encoding and line ends as the status line names them.
QString formatName(TextEncoding encoding, LineEnd end) {
  const char* encodings[] = {"UTF-8", "UTF-8 BOM", "Shift_JIS"};
  const char* ends[] = {"LF", "CRLF", "CR"};
  return utf8(encodings[int(encoding)]) + utf8("・") + utf8(ends[int(end)]);
}

// Keys that would change the text if it could be edited.
bool editsText(const QKeyEvent& key) {
  if (key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut) || key.matches(QKeySequence::Undo) ||
      key.matches(QKeySequence::Redo))
    return true;
  switch (key.key()) {
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Tab:
      return true;
    default: break;
  }
  bool command = key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  return !command && !key.text().isEmpty() && key.text().at(0).isPrint();
}

// The text as a run reads it: its lines joined by "\n", in UTF-8.
std::string programBytes(const QTextDocument& document) {
  std::string bytes;
  for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
    bytes += ProgramEditor::LineText(block).toStdString();
    if (block.next().isValid()) bytes += '\n';
  }
  return bytes;
}

// The byte at which each of the first `lines` lines of `program` starts,
// its lines ended as a run ends them: LF, CR LF or CR.
std::vector<std::size_t> lineStarts(std::string_view program, std::size_t lines) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 0; i < program.size() && starts.size() <= lines; ++i) {
    if (program[i] == '\r' && i + 1 < program.size() && program[i + 1] == '\n') ++i;
    if (program[i] == '\n' || program[i] == '\r') starts.push_back(i + 1);
  }
  return starts;
}

// Warnings as the window shows them: each range of bytes of `program`
// becomes the characters of its line as the editor holds it. The program is read only as far as
// the line after the last warned one, which ends that line's bytes.
std::vector<ShownWarning> shownWarnings(std::string_view program, const std::vector<Warning>& warnings) {
  std::size_t last = 0;
  for (const Warning& w : warnings) last = std::max(last, w.line);
  std::vector<std::size_t> starts = lineStarts(program, last);
  std::vector<ShownWarning> shown;
  for (const Warning& w : warnings) {
    if (w.line == 0 || w.line > starts.size()) continue;
    std::size_t start = starts[w.line - 1];
    std::size_t lineEnd = w.line < starts.size() ? starts[w.line] : program.size();
    while (lineEnd > start && (program[lineEnd - 1] == '\n' || program[lineEnd - 1] == '\r')) --lineEnd;
    std::size_t begin = std::clamp(w.range.begin, start, lineEnd), end = std::clamp(w.range.end, begin, lineEnd);
    auto characters = [&](std::size_t to) {
      return ShownText(QString::fromUtf8(program.data() + start, qsizetype(to - start))).size();
    };
    shown.push_back({int(w.line), characters(begin), characters(end), QString::fromStdString(w.text)});
  }
  return shown;
}

}  // namespace

ProgramWindowSetup StandardProgramWindowSetup() {
  ProgramWindowSetup setup;
  setup.hooks.askUnsaved = askUnsaved;
  setup.hooks.askChanged = askChanged;
  setup.hooks.chooseSaveName = chooseSaveName;
  setup.hooks.offerUtf8 = [](QWidget* parent, const QString& name, bool unreadableBytes) {
    if (!unreadableBytes)
      return askYesNo(parent, utf8("「%1」には Shift_JIS でそのまま書き戻せない文字があります。\n"
                                   "UTF-8 で保存しますか？").arg(name));
    // What cannot be read is lost by the save: the safe answer is the default.
    std::vector<QAbstractButton*> b;
    QString text = utf8("「%1」は UTF-8 としても Shift_JIS としても読めないバイトを含みます。\n"
                        "UTF-8 で保存すると、読めないバイトは「\uFFFD」になります。").arg(name);
    return ask(parent, text, {utf8("UTF-8 で保存(&U)"), utf8("キャンセル")}, b, 1) == b[0];
  };
  setup.hooks.offerRecovery = [](QWidget* parent, const QString& name) {
    std::vector<QAbstractButton*> b;
    QAbstractButton* pressed =
        ask(parent, utf8("「%1」には、前回の終了時に保存されなかった変更が残っています。\n"
                         "その変更を復元しますか？（破棄すると変更は失われます。後でにすると次に開くときにまた尋ねます）").arg(name),
            {utf8("復元(&R)"), utf8("破棄(&D)"), utf8("後で(&L)")}, b);
    return pressed == b[0] ? RecoveryAnswer::restore : pressed == b[1] ? RecoveryAnswer::discard : RecoveryAnswer::later;
  };
  setup.hooks.showMessage = [](QWidget* parent, const QString& message) {
    MakeMessageBox(message, parent)->exec();
  };
  setup.hooks.askLine = askLine;
  setup.hooks.askRunShown = [](QWidget* parent, const QString& name) {
    std::vector<QAbstractButton*> b;
    QString text = utf8("『%1』を実行しますか？（ファイル名欄が『%1』になります）").arg(name);
    return ask(parent, text, {utf8("実行(&R)"), utf8("キャンセル")}, b) == b[0];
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
  buildTools();
  buildKeys();
  connect(editor_->document(), &QTextDocument::modificationChanged, this, &ProgramWindow::noteModified);
  warningTimer_ = new QTimer(this);
  warningTimer_->setSingleShot(true);
  warningTimer_->setInterval(kWarningMilliseconds);
  connect(warningTimer_, &QTimer::timeout, this, &ProgramWindow::findWarnings);
  connect(editor_->document(), &QTextDocument::contentsChanged, warningTimer_, qOverload<>(&QTimer::start));
  connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, &ProgramWindow::showHintText);
  connect(editor_, &ProgramEditor::pasteRefused, this, &ProgramWindow::SetStatus);
  watcher_ = new QFileSystemWatcher(this);
  diskTimer_ = new QTimer(this);
  diskTimer_->setSingleShot(true);
  diskTimer_->setInterval(kDiskMilliseconds);
  connect(diskTimer_, &QTimer::timeout, this, &ProgramWindow::checkDisk);
  connect(watcher_, &QFileSystemWatcher::fileChanged, diskTimer_, qOverload<>(&QTimer::start));
  connect(watcher_, &QFileSystemWatcher::directoryChanged, diskTimer_, qOverload<>(&QTimer::start));
  editor_->installEventFilter(this);
  setZoom(Settings()->value(kZoomKey, 0).toInt());
  updateTitle();
  updateSaveAction();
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
  buildFindRow(*column);
  // The hint area takes as many lines as its text needs at the window's
  // width, and is hidden while it has nothing to say.
  hintArea_ = new QLabel(central);
  hintArea_->setObjectName("ProgramHint");
  hintArea_->setTextFormat(Qt::PlainText);
  hintArea_->setWordWrap(true);
  hintArea_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  hintArea_->setFrameShape(QFrame::StyledPanel);
  hintArea_->setMargin(4);
  hintArea_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
  hintArea_->hide();
  hintFont_ = hintArea_->font();
  column->addWidget(hintArea_);
  setCentralWidget(central);
  status_ = new QLabel(this);
  status_->setObjectName("ProgramStatus");
  status_->setTextFormat(Qt::PlainText);
  note_ = new QLabel(this);
  note_->setObjectName("ProgramNote");
  note_->setTextFormat(Qt::PlainText);
  format_ = new QLabel(this);
  format_->setObjectName("ProgramFormat");
  format_->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(status_, 1);
  statusBar()->addPermanentWidget(note_);
  statusBar()->addPermanentWidget(format_);
}

// The tool bar: each command with its key in its caption, its key working
// exactly while its button is enabled.
void ProgramWindow::buildTools() {
  tools_ = addToolBar(utf8("ツール"));
  tools_->setObjectName("ProgramTools");
  tools_->setMovable(false);
  tools_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto action = [this](const char* name, const char* caption, const QKeySequence& key, auto slot) {
    auto* a = new QAction(utf8(caption), this);
    a->setObjectName(name);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    QString shown = utf8("%1 (%2)").arg(utf8(caption), key.toString(QKeySequence::NativeText));
    a->setIconText(shown);
    a->setToolTip(shown);
    connect(a, &QAction::triggered, this, slot);
    tools_->addAction(a);
    return a;
  };
  runAction_ = action("runAction", "実行", QKeySequence(Qt::Key_F5), [this] { emit runRequested(); });
  stepAction_ = action("stepAction", "次の文", QKeySequence(Qt::Key_F10), [this] { emit stepRequested(); });
  stopAction_ = action("stopAction", "停止", QKeySequence(Qt::Key_Escape), [this] { emit stopRequested(); });
  saveAction_ = action("saveAction", "保存", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Save(); });
  clearAction_ = action("clearAction", "クリア", QKeySequence(Qt::ALT | Qt::Key_C), [this] { emit clearRequested(); });
  SetRunCommands(commands_);
}

// Ctrl+F shows the find row; Enter and F3 find the next place, Shift+Enter
// and Shift+F3 the one before; Esc in it hides it again.
void ProgramWindow::buildFindRow(QVBoxLayout& column) {
  findRow_ = new QWidget(splitter_->parentWidget());
  findRow_->setObjectName("ProgramFindRow");
  auto* row = new QHBoxLayout(findRow_);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(utf8("検索:"), findRow_);
  findField_ = new QLineEdit(findRow_);
  findField_->setObjectName("findField");
  findField_->setToolTip(utf8("Enter・F3 で次を、Shift+Enter・Shift+F3 で前を検索します"));
  label->setBuddy(findField_);
  row->addWidget(label);
  row->addWidget(findField_, 1);
  findField_->installEventFilter(this);
  // Another program's clipboard within the editor's time limit too; its
  // first line is what a search can find.
  FieldPaste::Guard(
      *findField_, [this](const QString& why) { SetStatus(why); },
      [](const QString& pasted) { return pasted.section(QRegularExpression("[\\r\\n]"), 0, 0); });
  findRow_->hide();
  column.addWidget(findRow_);
}

void ProgramWindow::find(bool backwards) {
  QString text = ShownText(findField_->text());
  if (text.isEmpty()) {
    findRow_->show();
    findField_->setFocus(Qt::ShortcutFocusReason);
    return;
  }
  QTextDocument::FindFlags flags = backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  if (editor_->find(text, flags)) return;
  QTextCursor kept = editor_->textCursor();
  QTextCursor wrapped(editor_->document());
  wrapped.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
  editor_->setTextCursor(wrapped);
  if (editor_->find(text, flags)) return;
  editor_->setTextCursor(kept);
  statusBar()->showMessage(utf8("「%1」は見つかりません").arg(findField_->text()), 4000);
}

void ProgramWindow::goToLine() {
  int lines = editor_->blockCount();
  std::optional<int> line = setup_.hooks.askLine(this, editor_->textCursor().blockNumber() + 1, lines);
  if (!line) return;
  editor_->ShowLine(std::clamp(*line, 1, lines), true);
  editor_->setFocus();
}

int ProgramWindow::Zoom() const { return editor_->Zoom(); }

void ProgramWindow::setZoom(int steps) {
  steps = std::clamp(steps, kLeastZoom, kMostZoom);
  editor_->SetZoom(steps);
  hintArea_->setFont(Zoomed(hintFont_, steps));  // the hint is read with the text it is about
  Settings()->setValue(kZoomKey, steps);
}

// The keys without a button: Save As, find, go to line, zoom, close. Zoom
// in is Ctrl+plus as the desktop names it, and Ctrl+; and Ctrl+= besides,
// where "+" is a shifted key (a JIS keyboard's ";", a US keyboard's "=").
void ProgramWindow::buildKeys() {
  auto key = [this](const QKeySequence& sequence, auto slot) {
    connect(new QShortcut(sequence, this), &QShortcut::activated, this, slot);
  };
  key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { SaveAs(); });
  key(QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
    findRow_->show();
    findField_->setFocus(Qt::ShortcutFocusReason);
    findField_->selectAll();
  });
  key(QKeySequence(Qt::Key_F3), [this] { find(false); });
  key(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { find(true); });
  key(QKeySequence(Qt::CTRL | Qt::Key_G), [this] { goToLine(); });
  for (const QKeySequence& in : QKeySequence::keyBindings(QKeySequence::ZoomIn))
    key(in, [this] { setZoom(Zoom() + 1); });
  key(QKeySequence(Qt::CTRL | Qt::Key_Semicolon), [this] { setZoom(Zoom() + 1); });
  key(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { setZoom(Zoom() + 1); });
  for (const QKeySequence& out : QKeySequence::keyBindings(QKeySequence::ZoomOut))
    key(out, [this] { setZoom(Zoom() - 1); });
  key(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { setZoom(0); });
  key(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { close(); });
}

// Typing into the text while a run goes on says why nothing happens; Esc in
// the find row hides it, Enter there finds.
bool ProgramWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == editor_ && running_ && editsText(*key)) {
    SetStatus(utf8("実行中は編集できません"));
    return true;
  }
  if (watched == findField_) {
    if (key->key() == Qt::Key_Escape && !stopAction_->isEnabled()) {
      findRow_->hide();
      editor_->setFocus();
      return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      find(key->modifiers() & Qt::ShiftModifier);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

bool ProgramWindow::TakeName(const ProgramFileName& name) {
  if (hasFile_ && name.text == name_ && name.bytes == bytes_) return true;
  if (!ResolveUnsaved()) return false;
  open(name);
  return true;
}

// Reads the named file into the editor; the notes say what kind of file it is.
void ProgramWindow::open(const ProgramFileName& name, bool offerRecovery) {
  name_ = name.text;
  bytes_ = name.bytes;
  path_ = ResolveProgramName(bytes_.toStdString(), appFolder_);
  file_ = LoadProgramFile(path_);
  hasFile_ = true;
  recovered_ = false;
  wholeRecovered_.reset();
  editor_->Load(file_.text, file_.ends);
  QString note;
  if (file_.state == LoadedProgram::State::missing) note = utf8("新しいファイル");
  if (file_.state == LoadedProgram::State::unreadable) note = utf8("読み込めません: ") + file_.problem;
  if (file_.readOnly)
    note = utf8("大きすぎるため読み取り専用です（2 MB まで、1 行 10,000 文字まで編集できます）");
  else if (note.isEmpty() && NeedsStandIns(file_.text))
    note = utf8("行の区切りにならない特別な文字（U+2028, U+2029, U+FDD0, U+FDD1）を記号で示しています");
  note_->setText(note);
  clearMarks();
  updateReadOnly();
  updateTitle();
  updateFormat();
  updateSaveAction();
  findWarnings();
  watchFile();
  if (!offerRecovery) return;
  recoveryDue_ = true;
  if (isVisible()) offerRecoveryCopy();
}

// The watch sees the file itself (through a link, the file it names) and
// the folders where another program may put a file in its place.
void ProgramWindow::watchFile() {
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
  if (!hasFile_) return;
  QFileInfo file(QFile::decodeName(QByteArray::fromStdString(path_)));
  QStringList paths{file.absolutePath()};
  if (file.exists()) paths << file.absoluteFilePath();
  if (file.isSymLink()) paths << QFileInfo(file.canonicalFilePath()).absolutePath();
  paths.removeDuplicates();
  for (const QString& path : paths)
    if (QFileInfo::exists(path)) watcher_->addPath(path);
}

// A change the watch saw: looked at between runs, as a run's marks belong
// to the text it ran.
void ProgramWindow::checkDisk() {
  if (!hasFile_ || !isVisible()) return;
  if (running_) {
    diskCheckDue_ = true;
    return;
  }
  if (save_) return diskTimer_->start();
  diskCheckDue_ = false;
  if (followDisk())
    SetStatus(utf8("ほかのプログラムが「%1」を変更しました（保存・実行の前に確かめます）").arg(name_));
  watchFile();
}

// Compares the file at the window's name with the one it read or wrote
// last, and follows it where nothing of the user's is lost: a text without
// changes is read again; a text whose file is gone stays as it is, to be
// written back by a save as a new file's. True when another program's file
// stands there while the text has changes of its own: only the user can
// say which to keep.
bool ProgramWindow::followDisk() {
  if (!hasFile_ || save_ || file_.state == LoadedProgram::State::unreadable) return false;
  DiskStamp now = StampOf(path_);
  if (now == file_.stamp) return false;
  if (!now.exists) {
    file_.stamp = now;
    if (file_.state != LoadedProgram::State::file) return false;
    file_.state = LoadedProgram::State::missing;
    updateSaveAction();
    SetStatus(utf8("「%1」がなくなりました（保存すると作り直します）").arg(name_));
    return false;
  }
  if (HasUnsavedChanges()) return true;
  reloadFromDisk();
  return false;
}

// Reads the file again, the cursor kept on its line and the view where it was.
void ProgramWindow::reloadFromDisk() {
  int line = editor_->textCursor().blockNumber();
  int scrolled = editor_->verticalScrollBar()->value();
  open(FileName(), false);
  QTextBlock block = editor_->document()->findBlockByNumber(std::min(line, editor_->document()->blockCount() - 1));
  editor_->setTextCursor(QTextCursor(block));
  editor_->verticalScrollBar()->setValue(scrolled);
  SetStatus(utf8("ほかのプログラムが変更した「%1」を読み込み直しました").arg(name_));
}

// A recovery copy that differs from the file is offered once each time the
// file opens (not while a run reads it): 復元 edits its text as unsaved
// changes and keeps the copy until they are saved or discarded, 破棄
// removes it, 後で keeps it for the next time. A copy equal to the file's
// text is spent and removed; one that is no valid UTF-8 was not written
// here and is left alone.
void ProgramWindow::offerRecoveryCopy() {
  if (!recoveryDue_ || running_) return;
  recoveryDue_ = false;
  if (setup_.recoveryFolder.isEmpty() || file_.state == LoadedProgram::State::unreadable) return;
  FoundRecoveryCopy copy = ReadRecoveryCopy(setup_.recoveryFolder, path_);
  if (copy.state != FoundRecoveryCopy::State::found || !QByteArrayView(copy.text).isValidUtf8()) return;
  if (!file_.shortened && copy.text == editor_->TextWithLineEnds(file_.usualEnd).toStdString())
    return RemoveRecoveryCopy(setup_.recoveryFolder, path_);
  switch (setup_.hooks.offerRecovery(this, name_)) {
    case RecoveryAnswer::restore: return restore(QString::fromUtf8(copy.text));
    case RecoveryAnswer::discard: return RemoveRecoveryCopy(setup_.recoveryFolder, path_);
    case RecoveryAnswer::later: return;
  }
}

// The recovered text, whole, as unsaved changes. Where it is beyond what
// the editor edits (kEditableBytes, kEditableLineChars) the editor shows
// its beginning, cut as a large file is, read-only, and a save writes the
// whole text.
void ProgramWindow::restore(const QString& text) {
  LoadedProgram shown;
  QString lines = text;
  bool large = std::size_t(text.toUtf8().size()) > kEditableBytes;
  if (large) {
    qsizetype cut = std::min<qsizetype>(lines.size(), qsizetype(kEditableBytes));
    qsizetype lineEnd = lines.lastIndexOf(QChar('\n'), cut - 1);
    lines.truncate(lineEnd > 0 ? lineEnd : cut);
  }
  SplitLines(lines, shown);
  editor_->Load(shown.text, shown.ends);
  file_.readOnly = file_.shortened = false;
  recovered_ = true;
  if (large || shown.readOnly) wholeRecovered_ = text;
  editor_->document()->setModified(true);
  note_->setText(wholeRecovered_ ? utf8("前回の変更を復元しました（未保存）。大きすぎるため読み取り専用で、保存すると全体を書き込みます")
                                 : utf8("前回の変更を復元しました（未保存）"));
  updateReadOnly();
  updateSaveAction();
  findWarnings();
}

// The restored text was saved or discarded: its copy has served.
void ProgramWindow::recoveryDone() {
  if (!recovered_) return;
  recovered_ = false;
  RemoveRecoveryCopy(setup_.recoveryFolder, path_);
}

// The recovery question comes once the window is on screen, so that it
// stands over the window it is about.
void ProgramWindow::ShowRaised() {
  if (!placed_) placeFirstTime();
  show();
  raise();
  activateWindow();
  editor_->setFocus();
  offerRecoveryCopy();
}

void ProgramWindow::TakeFocusBack() {
  if (!isVisible()) return;
  raise();
  activateWindow();
  editor_->setFocus(Qt::OtherFocusReason);
}

bool ProgramWindow::HasUnsavedChanges() const { return hasFile_ && editor_->document()->isModified(); }

bool ProgramWindow::Save() {
  if (!hasFile_ || fileLocked() || save_) return false;
  if (followDisk()) {
    switch (setup_.hooks.askChanged(this, name_)) {
      case ChangedAnswer::reload: reloadFromDisk(); return true;
      case ChangedAnswer::overwrite: break;
      case ChangedAnswer::cancel: return false;
    }
  }
  if (!HasUnsavedChanges() && file_.state == LoadedProgram::State::file) return true;
  return saveTo(path_, file_.encoding);
}

bool ProgramWindow::SaveAs() {
  if (!hasFile_ || fileLocked() || save_) return false;
  std::optional<QString> chosen = setup_.hooks.chooseSaveName(this, QFile::decodeName(QByteArray::fromStdString(path_)));
  if (!chosen) return false;
  std::string path = QFile::encodeName(*chosen).toStdString();
  if (path == path_ && followDisk()) {
    ChangedAnswer answer = setup_.hooks.askChanged(this, name_);
    if (answer == ChangedAnswer::reload) reloadFromDisk();
    if (answer != ChangedAnswer::overwrite) return false;
  }
  if (!saveTo(path, file_.encoding)) return false;
  if (path != path_) clearMarks();
  path_ = path;
  name_ = *chosen;
  bytes_ = QByteArray::fromStdString(path);
  watchFile();
  updateTitle();
  emit nameChanged(name_);
  return true;
}

bool ProgramWindow::SaveBeforeRun() {
  if (!HasUnsavedChanges()) followDisk();
  return !HasUnsavedChanges() || Save();
}

bool ProgramWindow::ResolveUnsaved() {
  if (save_) return false;
  if (!HasUnsavedChanges()) return true;
  switch (setup_.hooks.askUnsaved(this, name_)) {
    case UnsavedAnswer::save: return Save();
    case UnsavedAnswer::discard:
      recoveryDone();
      editor_->document()->setModified(false);
      return true;
    case UnsavedAnswer::cancel: break;
  }
  return false;
}

bool ProgramWindow::ResolveBeforeRun(QWidget* asker) {
  if (save_) return false;
  if (!HasUnsavedChanges()) followDisk();
  if (!HasUnsavedChanges()) return true;
  switch (setup_.hooks.askUnsaved(asker, name_)) {
    case UnsavedAnswer::save: return Save();
    case UnsavedAnswer::discard:
      recoveryDone();
      open(FileName());
      return true;
    case UnsavedAnswer::cancel: break;
  }
  return false;
}

ProgramFileName ProgramWindow::FileName() const {
  ProgramFileName name(name_);
  name.bytes = bytes_;
  return name;
}

// Names that lead to the same file (a bare name and its full path) are the
// same file.
bool ProgramWindow::ConfirmRunOf(const ProgramFileName& fieldName) {
  if (!hasFile_) return true;
  std::string path = ResolveProgramName(fieldName.bytes.toStdString(), appFolder_);
  if (path == path_) return true;
  QFileInfo field(QFile::decodeName(QByteArray::fromStdString(path)));
  QFileInfo shown(QFile::decodeName(QByteArray::fromStdString(path_)));
  if (field.exists() && shown.exists() && field.canonicalFilePath() == shown.canonicalFilePath()) return true;
  return setup_.hooks.askRunShown(this, name_);
}

bool ProgramWindow::MayClose() {
  if (!ClosingWithoutQuestions()) return ResolveUnsaved();
  WriteRecoveryCopy();
  return true;
}

// A copy that cannot be written is told on standard error: nobody may be
// there to see a box.
void ProgramWindow::WriteRecoveryCopy() {
  if (!HasUnsavedChanges() || setup_.recoveryFolder.isEmpty()) return;
  QByteArray text = editedText().toUtf8();
  std::optional<QString> failure = pz::WriteRecoveryCopy(setup_.recoveryFolder, path_, text.toStdString());
  if (!failure) return;
  QString message = utf8("pz: 「%1」の復元用のコピーを「%2」に書き込めませんでした: %3\n")
                        .arg(name_, setup_.recoveryFolder, *failure);
  WriteText(stderr, message.toStdString(), LocaleCharset());
}

QString ProgramWindow::editedText() const {
  return wholeRecovered_ ? *wholeRecovered_ : editor_->TextWithLineEnds(file_.usualEnd);
}

// The text's bytes in `encoding`; a Shift_JIS file whose text cannot be
// written back exactly is offered UTF-8 instead (and `encoding` changes).
// Nothing when the user declines.
std::optional<std::string> ProgramWindow::encodedText(TextEncoding& encoding) {
  QString text = editedText();
  std::optional<std::string> bytes;
  bool exact = encoding != TextEncoding::shiftJis || file_.exactInShiftJis;
  if (exact) bytes = EncodeProgramText(text, encoding);
  if (bytes) return bytes;
  if (!setup_.hooks.offerUtf8(this, name_, file_.unreadableBytes)) return std::nullopt;
  encoding = TextEncoding::utf8;
  return EncodeProgramText(text, encoding);
}

// Writes the file in a thread of its own while the event loop goes on, so
// that a target that does not take the bytes (a disk that does not answer)
// freezes nothing: meanwhile the text is read-only and no other save, run
// or question about the file starts. The reason of a failure, or nothing.
std::optional<QString> ProgramWindow::writeOffTheEventLoop(const std::string& path, const std::string& bytes) {
  auto failure = std::make_shared<std::optional<QString>>();
  BackgroundWrite write([path, bytes, failure](const OutputFile::Limit& limit) {
    *failure = WriteProgramFile(path, bytes, limit);
    return failure->has_value() ? EIO : 0;
  });
  save_ = &write;
  updateReadOnly();
  updateSaveAction();
  int end = write.Wait();
  save_ = nullptr;
  updateReadOnly();
  updateSaveAction();
  if (end == 0) return std::nullopt;
  if (end == ETIMEDOUT) return utf8("%1 秒待っても書き込めませんでした").arg(kWriteLimit.count() / 1000);
  if (end == EIO && failure->has_value()) return *failure;
  return QString::fromLocal8Bit(std::strerror(end));
}

// Writes the text; bytes equal to the file's are not written again.
bool ProgramWindow::saveTo(const std::string& path, TextEncoding encoding) {
  std::optional<std::string> bytes = encodedText(encoding);
  if (!bytes) return false;
  bool same = path == path_ && file_.state == LoadedProgram::State::file && *bytes == file_.bytes;
  if (!same) {
    if (std::optional<QString> failure = writeOffTheEventLoop(path, *bytes)) {
      // A close meanwhile gave the save up: the close comes back, and with
      // it the question about the changes; a close without questions asks
      // nothing at all.
      if (closeAfterSave_) {
        closeAfterSave_ = false;
        QTimer::singleShot(0, this, [this] { close(); });
        return false;
      }
      if (ClosingWithoutQuestions()) return false;
      QString shown = QFile::decodeName(QByteArray::fromStdString(path));
      setup_.hooks.showMessage(this, utf8("「%1」を保存できませんでした。\n%2").arg(shown, *failure));
      return false;
    }
  }
  file_.bytes = std::move(*bytes);
  file_.stamp = StampOf(path);
  file_.encoding = encoding;
  file_.exactInShiftJis = true;
  file_.state = LoadedProgram::State::file;
  if (wholeRecovered_) file_.readOnly = file_.shortened = true;  // the file is now as large as the text
  wholeRecovered_.reset();
  recoveryDone();
  note_->clear();
  editor_->document()->setModified(false);
  updateReadOnly();
  updateFormat();
  updateSaveAction();
  statusBar()->showMessage(utf8("保存しました"), 4000);
  return true;
}

void ProgramWindow::ShowSideArea(bool shown) { side_->setVisible(shown); }

void ProgramWindow::SetStatus(const QString& message) {
  statusBar()->clearMessage();
  status_->setText(message);
}

QString ProgramWindow::Status() const { return status_->text(); }

void ProgramWindow::SetFailureText(const QString& text) {
  failureText_ = text;
  showHintText();
}

QString ProgramWindow::HintText() const { return hintArea_->isHidden() ? QString() : hintArea_->text(); }

void ProgramWindow::SetWarnings(std::vector<ShownWarning> warnings) {
  warnings_ = std::move(warnings);
  QList<QTextCursor> marks;
  for (const ShownWarning& w : warnings_) {
    QTextBlock block = editor_->Line(w.line);
    if (!block.isValid()) continue;
    QTextCursor mark(block);
    mark.setPosition(block.position() + int(std::min<qsizetype>(w.begin, block.length() - 1)));
    mark.setPosition(block.position() + int(std::min<qsizetype>(w.end, block.length() - 1)), QTextCursor::KeepAnchor);
    marks.push_back(mark);
  }
  editor_->SetMarks(MarkLayer::warning, marks);
  showHintText();
}

// The failure's text, then the warnings of the cursor's line.
void ProgramWindow::showHintText() {
  QStringList parts;
  if (!failureText_.isEmpty()) parts << failureText_;
  int line = editor_->textCursor().blockNumber() + 1;
  for (const ShownWarning& w : warnings_)
    if (w.line == line) parts << utf8("%1 行目: %2").arg(w.line).arg(w.text);
  QString text = parts.join('\n');
  if (text != hintArea_->text()) hintArea_->setText(text);
  hintArea_->setVisible(!text.isEmpty());
}

void ProgramWindow::findWarnings() {
  warningTimer_->stop();
  if (!hasFile_) return SetWarnings({});
  std::string program = programBytes(*editor_->document());
  SetWarnings(shownWarnings(program, FindWarnings(program)));
}

// A run that warns of nothing leaves the marks as they are: the text did
// not change while it ran.
void ProgramWindow::AddRunWarnings(std::string_view program, const std::vector<Warning>& warnings) {
  if (warnings.empty()) return;
  std::vector<ShownWarning> all = warnings_;
  for (ShownWarning& w : shownWarnings(program, warnings))
    if (std::find(all.begin(), all.end(), w) == all.end()) all.push_back(std::move(w));
  std::stable_sort(all.begin(), all.end(), [](const ShownWarning& a, const ShownWarning& b) { return a.line < b.line; });
  SetWarnings(std::move(all));
}

void ProgramWindow::ClearFailure() {
  editor_->SetMarks(MarkLayer::failure, {});
  editor_->SetMarks(MarkLayer::hint, {});
  SetStatus({});
  SetFailureText({});
}

// Another text is shown: nothing of the last one's run stays.
void ProgramWindow::clearMarks() {
  ClearFailure();
  editor_->SetMarks(MarkLayer::run, {});
  SetWarnings({});
}

void ProgramWindow::SetRunning(bool running) {
  running_ = running;
  if (!running && diskCheckDue_) diskTimer_->start();
  updateReadOnly();
  updateSaveAction();
}

void ProgramWindow::SetRunCommands(const RunCommands& commands) {
  commands_ = commands;
  runAction_->setEnabled(commands.run);
  stepAction_->setEnabled(commands.step);
  stopAction_->setEnabled(commands.stop);
  clearAction_->setEnabled(commands.clear);
}

// Ctrl+S does something when there is something to write: changes, or a
// new file; never while a run reads the file, nor for a file not read whole.
void ProgramWindow::updateSaveAction() {
  bool something = HasUnsavedChanges() || (hasFile_ && file_.state == LoadedProgram::State::missing);
  saveAction_->setEnabled(something && !running_ && !save_ && !fileLocked());
}

void ProgramWindow::updateFormat() {
  format_->setText(hasFile_ && file_.state != LoadedProgram::State::unreadable
                       ? formatName(file_.encoding, file_.usualEnd) : QString());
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

void ProgramWindow::updateReadOnly() { editor_->setReadOnly(running_ || save_ || fileLocked() || wholeRecovered_); }

// While there are changes, an exit without questions writes them to the
// recovery copy.
void ProgramWindow::noteModified(bool modified) {
  updateTitle();
  updateSaveAction();
  if (modified && emergencyTask_ == 0) emergencyTask_ = AddEmergencyTask([this] { WriteRecoveryCopy(); });
  if (!modified && emergencyTask_ != 0) {
    RemoveEmergencyTask(emergencyTask_);
    emergencyTask_ = 0;
  }
}

// Where it was last time, brought back onto the main window's screen when
// that place is on no screen now; else beside the main window or below
// what of it must stay in view (FirstPlace). The frame's margins are taken
// to be the main window's, which the same window manager draws.
void ProgramWindow::placeFirstTime() {
  placed_ = true;
  QScreen* screen = mainWindow_ ? mainWindow_->screen() : QGuiApplication::primaryScreen();
  QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  QMargins frame;
  if (mainWindow_) {
    QRect outer = mainWindow_->frameGeometry(), inner = mainWindow_->geometry();
    frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                     outer.bottom() - inner.bottom());
  }
  std::unique_ptr<QSettings> settings = Settings();
  if (restoreGeometry(settings->value(kGeometryKey).toByteArray())) {
    QList<QRect> screens;
    for (QScreen* s : QGuiApplication::screens()) screens.push_back(s->availableGeometry());
    if (std::optional<QRect> back = BroughtBack(geometry() + frame, screens, room)) setGeometry(*back - frame);
    return;
  }
  QRect main = mainWindow_ ? mainWindow_->frameGeometry() : QRect(room.topLeft(), QSize(0, 0));
  QRect keep = main;
  if (!keptInView_.isEmpty()) {
    keep = QRect();
    for (const QWidget* w : keptInView_) keep |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
  }
  setGeometry(FirstPlace(room, main, keep, QSize(kFirstWidth, kFirstHeight) + QSize(frame.left() + frame.right(), frame.top() + frame.bottom())) - frame);
}

void ProgramWindow::KeepInView(QList<QWidget*> widgets) { keptInView_ = std::move(widgets); }

void ProgramWindow::keepGeometry() const {
  std::unique_ptr<QSettings> settings = Settings();
  settings->setValue(kGeometryKey, saveGeometry());
}

// A close while a save is under way gives the save up; the close comes
// back once it has. A close without questions goes on at once.
void ProgramWindow::closeEvent(QCloseEvent* event) {
  if (save_ && !ClosingWithoutQuestions()) {
    closeAfterSave_ = true;
    save_->Cancel();
    return event->ignore();
  }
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
