#include "ui/common/RunSession.h"

#include <chrono>

#include "ui/common/EmergencyTasks.h"

namespace pz {
namespace {

std::string bytesOf(const QByteArray& bytes) { return bytes.toStdString(); }

}  // namespace

RunSession::RunSession(std::string appFolder, QObject* parent) : QObject(parent), session_(std::move(appFolder)) {
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &RunSession::batch);
  paceTimer_.setSingleShot(true);
  paceTimer_.setTimerType(Qt::PreciseTimer);
  connect(&paceTimer_, &QTimer::timeout, this, &RunSession::batch);
  session_.SetReports({
      .progressed = [this] { emit progressed(); },
      .stateChanged =
          [this] {
            schedule();
            emit stateChanged();
          },
      .ended = [this](Key key) { emit ended(key); },
  });
  cleanupId_ = AddEmergencyCleanup([this] { session_.RemoveAll(); });
}

RunSession::~RunSession() { RemoveEmergencyTask(cleanupId_); }

// The timers as the session's state asks: batches one after another while
// it runs, a single shot at the next statement's due time while it steps,
// none otherwise.
void RunSession::schedule() {
  switch (session_.GetState()) {
    case Session::State::running:
      paceTimer_.stop();
      if (!timer_.isActive()) timer_.start();
      return;
    case Session::State::stepping: {
      timer_.stop();
      auto wait = *session_.NextBatch() - Session::Clock::now();
      paceTimer_.start(std::max(std::chrono::milliseconds(0), std::chrono::ceil<std::chrono::milliseconds>(wait)));
      return;
    }
    case Session::State::held:
    case Session::State::idle:
      timer_.stop();
      paceTimer_.stop();
      return;
  }
}

void RunSession::batch() {
  session_.Batch(Session::Clock::now() + Session::kBatch);
  if (session_.GetState() == Session::State::stepping) schedule();
}

void RunSession::SetPace(int perSecond) {
  session_.SetPace(perSecond);
  schedule();
}

// The first batch of a run at the fastest pace runs at once, before the
// window gets to paint, and lasts a frame, so that it ends with the run's
// first progress: the run's start (the run button's caption, the disabled
// buttons, the read-only fields) and its first fields and drawing come in
// one repaint, and a run shorter than that ends before its running state is
// painted at all. The window repaints only what the run changed.
Key RunSession::Begin(const ProgramFileName& programName) {
  Key key = session_.Start(programName.text.toStdString(), bytesOf(programName.bytes));
  if (key != Key::none || session_.GetState() != Session::State::running) return key;
  session_.Batch(Session::Clock::now() + Session::kFrame);
  return Key::none;
}

Key RunSession::StepOne(const ProgramFileName& programName) {
  return session_.Step(programName.text.toStdString(), bytesOf(programName.bytes));
}

void RunSession::Resume() { session_.Resume(); }

void RunSession::Stop() { session_.Stop(); }

}  // namespace pz
