/*
 * Builds the application's window with its dialogs answered from a shared Recorder, drives the
 * built program through xdotool, and runs programs without a window so that results can be
 * compared. A TestWindow and its hooks share one Recorder: tests set answers in it, act on the
 * window, then read what was asked. RealProgram instead starts a separate process and finds its
 * windows by process id, which takes a successful Found() first. Waiting mostly goes through
 * WaitFor, which keeps the event loop turning.
 */
#include "ui/UiSupport.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include "turtle/ImageSurface.h"
#include "ui/common/ImageView.h"
#include "vars/VariableStore.h"

namespace pz::test {

// The condition is tested before the clock, so one that already holds returns at once without
// handling any event. After each wait of about 5 ms it is tested again before giving up.
bool WaitFor(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > milliseconds) return false;
    QTest::qWait(5);
  }
  return true;
}

void Press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) ADD_FAILURE() << "the window never became active";
  QWidget* focus = QApplication::focusWidget();
  // The focus widget belongs to the whole application and may sit in another window or be null;
  // the key then goes to the window itself.
  QTest::keyClick(focus && focus->window() == &window ? focus : &window, key, modifiers);
}

// The modal window is looked up when the timer fires, not here, so the guard can be made before
// the dialog opens. The dialog's own event loop runs the timer, and destroying the guard earlier
// cancels it. It fires once and closes one window.
ModalGuard::ModalGuard() {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  timer_.start(5000);
}

namespace {

// Each hook holds its own shared pointer, so the recorder lives as long as any hook does. Answers
// are read when a hook is called, so a test may change them after the window is built.
WindowHooks recordingHooks(const std::shared_ptr<Recorder>& r) {
  WindowHooks hooks;
  hooks.chooseProgram = [r](QWidget*, const QString& last) {
    r->events.push_back("open");
    r->lastGiven.push_back(last);
    return r->openAnswer;
  };
  hooks.chooseSaveName = [r](QWidget*) {
    r->events.push_back("save");
    return r->saveAnswer;
  };
  hooks.showMessage = [r](QWidget* parent, const QString& message) {
    r->messages.push_back(message);
    r->messageParents.push_back(parent);
    // Called after the message is recorded, so the callback already finds it in the list.
    if (r->atMessage) r->atMessage();
  };
  hooks.showAbout = [r] { r->events.push_back("about"); };
  hooks.beep = [r] { r->events.push_back("beep"); };
  hooks.openUrl = [r](const QUrl& url) {
    r->events.push_back("help");
    r->urls.push_back(url);
  };
  return hooks;
}

// Most questions go into one list, which keeps their order across kinds; the run and line
// questions have lists of their own.
ProgramWindowHooks recordingProgramHooks(const std::shared_ptr<Recorder>& r) {
  ProgramWindowHooks hooks;
  hooks.askUnsaved = [r](QWidget*, const QString& name) {
    r->programAsked.push_back("unsaved " + name);
    return r->unsavedAnswer;
  };
  hooks.askChanged = [r](QWidget*, const QString& name) {
    r->programAsked.push_back("changed " + name);
    return r->changedAnswer;
  };
  hooks.chooseSaveName = [r](QWidget*, const QString& current) {
    r->programAsked.push_back("saveas " + current);
    return r->saveAsAnswer;
  };
  hooks.offerUtf8 = [r](QWidget*, const QString& name, bool unreadableBytes) {
    r->programAsked.push_back((unreadableBytes ? "utf8 unreadable " : "utf8 ") + name);
    return r->utf8Answer;
  };
  hooks.offerRecovery = [r](QWidget* parent, const QString& name) {
    r->programAsked.push_back("recovery " + name);
    // A question without a parent window counts as not shown.
    r->recoveryOverShownWindow.push_back(parent && parent->isVisible());
    return r->recoveryAnswer;
  };
  hooks.showMessage = [r](QWidget*, const QString& message) { r->programAsked.push_back("message " + message); };
  hooks.askRunShown = [r](QWidget*, const QString& name) {
    r->runShownAsked.push_back(name);
    return r->runShownAnswer;
  };
  hooks.askLine = [r](QWidget*, int current, int lines) {
    r->lineAsked.emplace_back(current, lines);
    return r->lineAnswer;
  };
  return hooks;
}

}  // namespace

TestWindow::TestWindow(const ProgramFileName& program, const std::string& appFolder)
    : TestWindow(program, [&](FormSetup& setup) {
        if (!appFolder.empty()) setup.appFolder = appFolder;
      }) {}

TestWindow::TestWindow(const ProgramFileName& program, const std::function<void(FormSetup&)>& adjust) {
  FormSetup setup;
  setup.appFolder = app_.Path();
  setup.programFile = program;
  setup.hooks = recordingHooks(recorder_);
  setup.program.hooks = recordingProgramHooks(recorder_);
  setup.program.settingsFile = SettingsFile();
  setup.program.recoveryFolder = RecoveryFolder();
  // Runs after the defaults are set and before the setup is moved into the form, so it can replace
  // any of them; later changes to the setup would reach nothing.
  adjust(setup);
  form_ = std::make_unique<Form1>(std::move(setup));
  form_->show();
  if (!QTest::qWaitForWindowExposed(form_.get())) ADD_FAILURE() << "the window was never shown";
  form_->activateWindow();
  if (!QTest::qWaitForWindowActive(form_.get())) ADD_FAILURE() << "the window never became active";
}

QString TestWindow::SettingsFile() const { return QString::fromStdString(app_.Path() + "/settings.ini"); }

QByteArray TestWindow::Settings() const {
  QFile file(SettingsFile());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestWindow::SetSettings(const QByteArray& settings) {
  QFile file(SettingsFile());
  // Writes are buffered, so flush() is what brings a failed write into the result.
  return file.open(QIODevice::WriteOnly) && file.write(settings) == settings.size() && file.flush();
}

QString TestWindow::RecoveryFolder() const { return QString::fromStdString(app_.Path() + "/recovery"); }

QString TestWindow::Program(const std::string& name, const std::string& text) {
  return QString::fromStdString(app_.Write(name, text));
}

void TestWindow::RunToEnd(const QString& path) {
  Controls().text5->setText(path);
  Controls().command2->click();
  WaitFor([this] { return !Running(); });
}

void ExpectIdle(TestWindow& w) {
  EXPECT_FALSE(w.Running());
  EXPECT_EQ(w.Controls().command2->text(), QString::fromUtf8("実行(&R)"));
  for (QPushButton* b : w.Form().findChildren<QPushButton*>())
    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
  for (QLineEdit* f : w.Form().findChildren<QLineEdit*>())
    EXPECT_FALSE(f->isReadOnly()) << f->objectName().toStdString();
}

HeadlessEnd HeadlessRun(const std::string& program) {
  Bench bench;
  Key key = bench.Run(program);
  return {key, bench.Field(Field::display)};
}

HeadlessSteps RunHeadlessSteps(const TempFolder& folder, const QString& program, long steps) {
  QString png = QString::fromStdString(folder.Path()) + "/headless.png";
  QStringList args{"--json", "--png", png, "--max-steps", QString::number(steps), program};
  QProcess tool;
  tool.start(PZ_RUN_BINARY, args);
  // Blocks without turning the event loop, unlike RunTool.
  if (!tool.waitForFinished(10000)) return {};
  return {QJsonDocument::fromJson(tool.readAllStandardOutput()).object(), QImage(png)};
}

// The mask drops the alpha byte: 0x00FFFFFF and 0xFFFFFFFF both count as white, 0xFFFFFFFE does
// not. An image without pixels counts as white.
bool AllWhite(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return false;
  return true;
}

QImage HeadlessDrawing(const std::string& program) {
  TempFolder folder;
  VariableStore store(folder.Path());
  ImageSurface image;
  TextPanel panel;
  Interpreter run(panel, image, store);
  Key key = run.Start(folder.Write("program.txt", program), "program.txt");
  while (key == Key::none && run.Pending()) key = run.Step();
  // The copy owns its pixels, so it outlives the surface, which is destroyed on return.
  return ImageView(image.Image()).copy();
}

bool SamePixels(const QImage& a, const QImage& b) {
  // Equal sizes keep every coordinate of the left image valid in the right one.
  if (a.size() != b.size()) return false;
  // One common format lets images stored differently be compared by colour; alpha is ignored.
  QImage left = a.convertToFormat(QImage::Format_RGB32), right = b.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < left.height(); ++y)
    for (int x = 0; x < left.width(); ++x)
      if ((left.pixel(x, y) & 0xFFFFFF) != (right.pixel(x, y) & 0xFFFFFF)) return false;
  return true;
}

std::optional<QString> RunTool(const QString& program, const QStringList& arguments) {
  QProcess tool;
  tool.start(program, arguments);
  if (!WaitFor([&] { return tool.state() == QProcess::NotRunning; })) {
    tool.kill();
    tool.waitForFinished();
    return std::nullopt;
  }
  if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) return std::nullopt;
  // Trimming removes the final newline, so a printed window id can be passed on as an argument.
  return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

RealProgram::RealProgram(const QString& file, const TempFolder* home, const QString& folder)
    : xdotool_(QStandardPaths::findExecutable("xdotool")) {
  if (home != nullptr) {
    // Starts from the test's own environment, so that variables such as DISPLAY stay set.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString root = QString::fromStdString(home->Path());
    environment.insert("HOME", root);
    environment.insert("XDG_CONFIG_HOME", root + "/config");
    environment.insert("XDG_DATA_HOME", root + "/data");
    process_.setProcessEnvironment(environment);
  }
  if (!folder.isEmpty()) process_.setWorkingDirectory(folder);
  process_.start(PZ_BINARY, {file});
}

RealProgram::~RealProgram() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  // Waits until the process is gone, so it no longer uses folders that the caller declared earlier
  // and that are removed after this object.
  process_.waitForFinished();
}

// The first id found is kept and later calls return at once. With "--sync" xdotool waits for a
// window, and RunTool's time limit ends that wait; after a failure the next call searches again.
bool RealProgram::Found() {
  if (window_.isEmpty() && process_.waitForStarted()) {
    std::optional<QString> found = Tool({"search", "--sync", "--onlyvisible", "--pid", pid()});
    if (found && !found->isEmpty()) window_ = found->split('\n').first();
  }
  return !window_.isEmpty();
}

WId RealProgram::Window() { return Found() ? window_.toULongLong() : 0; }

// Each name becomes an argument of its own: "ctrl+s F10" gives "ctrl+s" and "F10". No window is
// named, so the keys go to whichever has the focus; call Focus() or Activate() first.
void RealProgram::Keys(const QString& keys) {
  Tool(QStringList{"key", "--clearmodifiers", "--delay", "60"} + keys.split(' ', Qt::SkipEmptyParts));
}

void RealProgram::Focus() {
  if (Found()) Tool({"windowfocus", "--sync", window_});
}

QString RealProgram::Activate(const QString& title) {
  // "--all" demands that both process id and title match; otherwise either would do.
  std::optional<QString> found = Tool({"search", "--sync", "--all", "--onlyvisible", "--pid", pid(), "--name", title});
  if (!found || found->isEmpty()) return {};
  QString window = found->split('\n').first();
  Tool({"windowactivate", "--sync", window});
  Tool({"windowfocus", "--sync", window});
  return window;
}

void RealProgram::Move(const QString& window, int x, int y) {
  Tool({"windowmove", "--sync", window, QString::number(x), QString::number(y)});
}

void RealProgram::Resize(const QString& window, int width, int height) {
  Tool({"windowsize", "--sync", window, QString::number(width), QString::number(height)});
}

// Reads lines such as "X=120", cutting the two leading characters to get 120, and ignores the
// rest. When the tool fails the result is (0, 0), the same as for a window in the screen's corner.
QPoint RealProgram::Place(const QString& window) {
  std::optional<QString> shell = Tool({"getwindowgeometry", "--shell", window});
  QPoint place;
  for (const QString& line : shell ? shell->split('\n') : QStringList()) {
    if (line.startsWith("X=")) place.setX(line.mid(2).toInt());
    if (line.startsWith("Y=")) place.setY(line.mid(2).toInt());
  }
  return place;
}

QStringList RealProgram::OtherWindows() {
  std::optional<QString> all = Tool({"search", "--onlyvisible", "--pid", pid()});
  QStringList others = all ? all->split('\n', Qt::SkipEmptyParts) : QStringList();
  // The main window is left out only once Found() has stored its id; before that it is listed too.
  others.removeAll(window_);
  return others;
}

bool RealProgram::Ended() {
  // The result is fixed here, so a program that ends only during the further wait below still
  // counts as not ended.
  bool ended = WaitFor([&] { return process_.state() == QProcess::NotRunning; });
  process_.waitForFinished();
  return ended;
}

QStringList MenuItems(const QMenu& menu) {
  QStringList items;
  for (QAction* action : menu.actions())
    if (!action->isSeparator()) items << action->text().section('\t', 0, 0);
  return items;
}

QStringList JapaneseFieldMenu() {
  QStringList items;
  for (const char* item : {"元に戻す(&U)", "やり直す(&R)", "切り取り(&T)", "コピー(&C)", "貼り付け(&P)", "削除", "すべてを選択"})
    items << QString::fromUtf8(item);
  return items;
}

}  // namespace pz::test
