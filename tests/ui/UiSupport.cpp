#include "ui/UiSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include "turtle/ImageSurface.h"
#include "ui/common/ImageView.h"
#include "vars/VariableStore.h"

namespace pz::test {

bool WaitFor(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > milliseconds) return false;
    QTest::qWait(5);
  }
  return true;
}

ModalGuard::ModalGuard() {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  timer_.start(5000);
}

namespace {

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
  hooks.showMessage = [r](QWidget*, const QString& message) {
    r->messages.push_back(message);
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

ProgramWindowHooks recordingProgramHooks(const std::shared_ptr<Recorder>& r) {
  ProgramWindowHooks hooks;
  hooks.askUnsaved = [r](QWidget*, const QString& name) {
    r->programAsked.push_back("unsaved " + name);
    return r->unsavedAnswer;
  };
  hooks.chooseSaveName = [r](QWidget*, const QString& current) {
    r->programAsked.push_back("saveas " + current);
    return r->saveAsAnswer;
  };
  hooks.offerUtf8 = [r](QWidget*, const QString& name) {
    r->programAsked.push_back("utf8 " + name);
    return r->utf8Answer;
  };
  hooks.offerRecovery = [r](QWidget*, const QString& name) {
    r->programAsked.push_back("recovery " + name);
    return r->recoveryAnswer;
  };
  hooks.showMessage = [r](QWidget*, const QString& message) { r->programAsked.push_back("message " + message); };
  return hooks;
}

}  // namespace

TestWindow::TestWindow(const ProgramFileName& program, const std::string& appFolder) {
  FormSetup setup;
  setup.appFolder = appFolder.empty() ? app_.Path() : appFolder;
  setup.programFile = program;
  setup.hooks = recordingHooks(recorder_);
  setup.program.hooks = recordingProgramHooks(recorder_);
  setup.program.settingsFile = SettingsFile();
  setup.program.recoveryFolder = RecoveryFolder();
  form_ = std::make_unique<Form1>(std::move(setup));
  form_->show();
  if (!QTest::qWaitForWindowExposed(form_.get())) ADD_FAILURE() << "the window was never shown";
  form_->activateWindow();
  if (!QTest::qWaitForWindowActive(form_.get())) ADD_FAILURE() << "the window never became active";
}

QString TestWindow::SettingsFile() const { return QString::fromStdString(app_.Path() + "/settings.ini"); }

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
  if (!tool.waitForFinished(10000)) return {};
  return {QJsonDocument::fromJson(tool.readAllStandardOutput()).object(), QImage(png)};
}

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
  return ImageView(image.Image()).copy();
}

bool SamePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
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
  return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

}  // namespace pz::test
