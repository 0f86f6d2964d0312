#include "session/Session.h"

#include "base/Program.h"
#include "base/WithinMemory.h"
#include "session/BatchClock.h"

namespace pz {

Session::Session(InMemory where, std::function<Clock::time_point()> now)
    : now_(std::move(now)), open_(openBytes), storeFolder_(std::move(where.storeFolder)), store_(storeFolder_) {
  if (!storeFolder_.empty()) store_.Create();
}

Key Session::openBytes(Interpreter& interpreter, const std::string&, std::string_view shown, std::string_view bytes) {
  return interpreter.Start(Program(DecodeProgramText(std::string(bytes))), shown);
}

Session::~Session() {
  reports_ = {};
  Close();
}

void Session::RemoveAll() {
  store_.Remove();
  place_.reset();
  storeFolder_.clear();
}

PixelRect Session::TakeDirty() {
  image_.TakeRefresh();
  return surface_.TakeDirty();
}

Key Session::Start(std::string_view shown, std::string_view bytes) {
  if (Running()) return Key::none;
  if (Key key = start(shown, bytes); key != Key::none) return failedStart(key);
  goOn();
  return Key::none;
}

// Starts the interpreter on the program the user named; the state stays
// idle until the caller sets it.
Key Session::start(std::string_view shown, std::string_view bytes) {
  return WithinMemory([&] { return open_(interpreter_, appFolder_, shown, bytes); },
                      [&] { return interpreter_.StopForLackOfMemory(); });
}

// A run that could not start ends there: its fields are shown, and its key
// is reported as every run's end is.
Key Session::failedStart(Key key) {
  progressed();
  if (reports_.ended) reports_.ended(key);
  return key;
}

// One statement of the run. Memory that runs out anywhere in it ends the
// run with nomem: no exception may reach the host's event loop. A run at its
// step limit ends stopped before the statement.
Key Session::step() {
  if (stepLimit_ > 0 && interpreter_.Steps() >= stepLimit_) {
    interpreter_.Stop();
    return Key::stopped;
  }
  return WithinMemory([&] { return interpreter_.Step(); }, [&] { return interpreter_.StopForLackOfMemory(); });
}

void Session::setState(State state) {
  if (state_ == state) return;
  state_ = state;
  if (reports_.stateChanged) reports_.stateChanged();
}

void Session::progressed() {
  if (reports_.progressed) reports_.progressed();
}

// A run that goes on takes up the pace: batches at the fastest, the next
// statement when it is due at a slow one, counted from now.
void Session::goOn() {
  Clock::time_point now = now_();
  shown_ = now;
  if (!pace_.Unlimited()) {
    pace_.Restart(now);
    nextDue_ = now + pace_.Wait(now);
  }
  setState(pace_.Unlimited() ? State::running : State::stepping);
}

void Session::SetPace(int perSecond) {
  pace_.Set(perSecond);
  if (state_ == State::running || state_ == State::stepping) goOn();
}

Key Session::Step(std::string_view shown, std::string_view bytes) {
  if (state_ == State::running || state_ == State::stepping) {
    Hold();
    return Key::none;
  }
  if (state_ == State::idle) {
    if (Key key = start(shown, bytes); key != Key::none) return failedStart(key);
    setState(State::held);
  }
  stepHeld();
  return Key::none;
}

void Session::Hold() {
  if (state_ != State::running && state_ != State::stepping) return;
  setState(State::held);
  progressed();
}

// One statement of a held run; the run ends when it fails, reaches end or
// has no statement left, and is held again otherwise.
void Session::stepHeld() {
  Key key = interpreter_.Pending() ? step() : Key::none;
  if (key != Key::none || !interpreter_.Pending()) return end(key);
  progressed();
}

void Session::Resume() {
  if (state_ == State::held) goOn();
}

void Session::Stop() {
  if (!Running()) return;
  interpreter_.Stop();
  end(Key::stopped);
}

void Session::Batch(Clock::time_point deadline) {
  if (state_ == State::running) {
    Key key = runUntil(deadline);
    if (key != Key::none || !interpreter_.Running()) return end(key);
    Clock::time_point now = now_();
    if (now - shown_ < kFrame) return;
    shown_ = now;
    return progressed();
  }
  if (state_ != State::stepping) return;
  Clock::time_point now = now_();
  if (now < nextDue_) return;
  // A statement that comes more than a share late (its batch came late)
  // starts the count again from now, so that the next one does not follow
  // it at once to catch up.
  pace_.Wait(now);
  Key key = interpreter_.Pending() ? step() : Key::none;
  pace_.Count();
  if (key != Key::none || !interpreter_.Pending()) return end(key);
  progressed();
  if (state_ != State::stepping) return;  // the report held or stopped the run
  now = now_();
  nextDue_ = now + pace_.Wait(now);
}

// Runs statements until the deadline or the run's end; the key that ended
// it, or none. The clock is read as BatchClock says, so that a batch of
// costly statements ends in time too.
Key Session::runUntil(Clock::time_point deadline) {
  BatchClock due(interpreter_.BytesTouched());
  for (;;) {
    if (!interpreter_.Pending()) return Key::none;
    if (Key key = step(); key != Key::none) return key;
    if (due.Due(interpreter_.BytesTouched()) && now_() >= deadline) return Key::none;
  }
}

std::optional<Session::Clock::time_point> Session::NextBatch() const {
  if (state_ == State::running) return now_();
  if (state_ == State::stepping) return nextDue_;
  return std::nullopt;
}

Key Session::SingleStep() {
  Key key = WithinMemory([&] { return interpreter_.Single(); }, [&] { return interpreter_.StopForLackOfMemory(); });
  progressed();
  return key;
}

void Session::Clear() {
  surface_.FillRect(kRangeLeft, kRangeTop, kRangeRight, kRangeBottom, Rgb{255, 255, 255});
  surface_.ForgetLines();
}

void Session::Close() {
  Stop();
  store_.Remove();
}

// The end of a run: idle, its last fields and drawing shown, then its key.
void Session::end(Key key) {
  state_ = State::idle;
  progressed();
  if (reports_.stateChanged) reports_.stateChanged();
  if (reports_.ended) reports_.ended(key);
}

std::string_view StateName(Session::State state) {
  switch (state) {
    case Session::State::idle: return "idle";
    case Session::State::running: return "running";
    case Session::State::stepping: return "stepping";
    case Session::State::held: return "held";
  }
  return "";
}

}  // namespace pz
