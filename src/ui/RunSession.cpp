#include "ui/RunSession.h"

#include <QFile>

#include "base/AppFolder.h"
#include "ui/EmergencyExit.h"

namespace pz {

RunSession::RunSession(std::string appFolder, QObject* parent)
    : QObject(parent), appFolder_(std::move(appFolder)), place_(StorePlace::Choose(appFolder_)),
      store_(place_.Folder()) {
  store_.Create();
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &RunSession::runBatch);
  cleanupId_ = AddEmergencyCleanup([this] { removeAll(); });
}

RunSession::~RunSession() {
  RemoveEmergencyTask(cleanupId_);
  Close();
}

// The store and a folder of the window's own go, when the process ends
// without the window's close (its display lost).
void RunSession::removeAll() {
  store_.Remove();
  place_ = StorePlace();
}

QRect RunSession::TakeDirty() {
  image_.TakeRefresh();
  return image_.TakeDirty();
}

Key RunSession::Begin(const QString& programName) {
  if (Running()) return Key::none;
  std::string name = programName.toStdString();
  std::string path = ResolveProgramName(QFile::encodeName(programName).toStdString(), appFolder_);
  Key key = interpreter_.Start(path, name);
  if (key != Key::none) return key;
  sinceShown_.start();
  timer_.start();
  return Key::none;
}

void RunSession::Stop() {
  if (!Running()) return;
  interpreter_.Stop();
  end(Key::stopped);
}

Key RunSession::SingleStep() { return interpreter_.Single(); }

void RunSession::Clear() {
  surface_.FillRect(kRangeLeft, kRangeTop, kRangeRight, kRangeBottom, Rgb{255, 255, 255});
  surface_.ForgetLines();
}

void RunSession::Close() {
  Stop();
  store_.Remove();
}

// One batch of a run from the event loop: statements for about ten
// milliseconds, then, at most every frame, a call to show the progress.
void RunSession::runBatch() {
  Key key = runSteps();
  if (key != Key::none || !interpreter_.Running()) return end(key);
  if (sinceShown_.elapsed() < kFrameMilliseconds) return;
  sinceShown_.restart();
  emit progressed();
}

// Runs statements until the batch's time is up or the run ends; the key
// that ended it, or none.
Key RunSession::runSteps() {
  QElapsedTimer clock;
  clock.start();
  do {
    for (int i = 0; i < kStepsPerClockCheck; ++i) {
      if (!interpreter_.Pending()) return Key::none;
      if (Key key = interpreter_.Step(); key != Key::none) return key;
    }
  } while (clock.nsecsElapsed() < kBatchNanoseconds);
  return Key::none;
}

void RunSession::end(Key key) {
  timer_.stop();
  emit progressed();
  emit finished(key);
}

}  // namespace pz
