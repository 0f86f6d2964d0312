#include "ui/common/RunSession.h"

#include <new>

#include <QFile>

#include "base/AppFolder.h"
#include "ui/common/BatchClock.h"
#include "ui/app/EmergencyExit.h"

namespace pz {

RunSession::RunSession(std::string appFolder, QObject* parent)
    : QObject(parent), appFolder_(std::move(appFolder)), place_(StorePlace::Choose(appFolder_)),
      store_(place_.Folder()) {
  // The store the place made becomes this session's own, so that it is the
  // one file the session removes, whether it runs a program or not.
  if (!place_.Folder().empty()) store_.Create();
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &RunSession::runBatch);
  cleanupId_ = AddEmergencyCleanup([this] { removeAll(); });
  paceTimer_.setSingleShot(true);
  paceTimer_.setTimerType(Qt::PreciseTimer);
  connect(&paceTimer_, &QTimer::timeout, this, &RunSession::runPaced);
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
  return ToQRect(surface_.TakeDirty());
}

Key RunSession::Begin(const ProgramFileName& programName) {
  if (Running()) return Key::none;
  if (Key key = start(programName); key != Key::none) return key;
  setState(State::running);
  goOn();
  return Key::none;
}

// Starts the interpreter on the program the user named; the session stays
// idle until the caller sets its state.
Key RunSession::start(const ProgramFileName& programName) {
  std::string name = programName.text.toStdString();
  std::string path = ResolveProgramName(programName.bytes.toStdString(), appFolder_);
  try {
    return interpreter_.Start(path, name);
  } catch (const std::bad_alloc&) {
    return interpreter_.StopForLackOfMemory();
  }
}

// One statement of the run. Memory that runs out anywhere in it ends the
// run with nomem: no exception may reach the event loop.
Key RunSession::step() {
  try {
    return interpreter_.Step();
  } catch (const std::bad_alloc&) {
    return interpreter_.StopForLackOfMemory();
  }
}


void RunSession::setState(State state) {
  if (state_ == state) return;
  state_ = state;
  emit stateChanged();
}

// A run that goes on takes up the pace: batches at the fastest, the next
// statement when it is due at a slow one.
void RunSession::goOn() {
  sinceShown_.start();
  if (pace_.Unlimited()) return timer_.start();
  pace_.Restart(RunPace::Clock::now());
  schedulePaced();
}

void RunSession::SetPace(int perSecond) {
  pace_.Set(perSecond);
  if (state_ != State::running) return;
  timer_.stop();
  paceTimer_.stop();
  goOn();
}

void RunSession::Stop() {
  if (!Running()) return;
  interpreter_.Stop();
  end(Key::stopped);
}

Key RunSession::StepOne(const ProgramFileName& programName) {
  if (state_ == State::running) {
    timer_.stop();
    paceTimer_.stop();
    setState(State::paused);
    emit progressed();
    return Key::none;
  }
  if (state_ == State::idle) {
    if (Key key = start(programName); key != Key::none) return key;
    setState(State::paused);
  }
  stepHeld();
  return Key::none;
}

// One statement of a held run; the run ends when it fails, reaches end or
// has no statement left, and is held again otherwise.
void RunSession::stepHeld() {
  Key key = interpreter_.Pending() ? step() : Key::none;
  if (key != Key::none || !interpreter_.Pending()) return end(key);
  emit progressed();
}

void RunSession::Resume() {
  if (state_ != State::paused) return;
  setState(State::running);
  goOn();
}

Key RunSession::SingleStep() {
  Key key;
  try {
    key = interpreter_.Single();
  } catch (const std::bad_alloc&) {
    key = interpreter_.StopForLackOfMemory();
  }
  emit progressed();
  return key;
}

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
// that ended it, or none. The clock is read as BatchClock says, so that a
// batch of costly statements ends in time too.
Key RunSession::runSteps() {
  QElapsedTimer clock;
  clock.start();
  BatchClock due(interpreter_.BytesTouched());
  for (;;) {
    if (!interpreter_.Pending()) return Key::none;
    if (Key key = step(); key != Key::none) return key;
    if (due.Due(interpreter_.BytesTouched()) && clock.nsecsElapsed() >= kBatchNanoseconds) return Key::none;
  }
}

// A slow pace's statement: it runs, it is shown, and the next one is
// scheduled at its due time.
void RunSession::runPaced() {
  if (state_ != State::running) return;
  Key key = interpreter_.Pending() ? step() : Key::none;
  pace_.Count();
  if (key != Key::none || !interpreter_.Pending()) return end(key);
  emit progressed();
  schedulePaced();
}

void RunSession::schedulePaced() {
  auto wait = pace_.Wait(RunPace::Clock::now());
  paceTimer_.start(std::chrono::ceil<std::chrono::milliseconds>(wait));
}

void RunSession::end(Key key) {
  timer_.stop();
  paceTimer_.stop();
  state_ = State::idle;
  emit progressed();
  emit stateChanged();
  emit finished(key);
}

}  // namespace pz
