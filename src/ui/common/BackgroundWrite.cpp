#include "ui/common/BackgroundWrite.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace pz {
namespace {

// The wait's own ends, apart from the 0 that the application's quit gives
// every event loop.
constexpr int kDone = 1, kTimedOut = 2, kCancelled = 3;
// How much longer than the job's limit the window waits for the thread:
// a job stuck outside OutputFile's waits (a disk that does not answer) is
// given up all the same.
constexpr std::chrono::milliseconds kGrace{1000};

void closeBoth(int ends[2]) {
  for (int i = 0; i < 2; ++i)
    if (ends[i] >= 0) ::close(ends[i]);
}

}  // namespace

// What the thread and the waiting window share: the pipes are made before
// the thread starts and closed once neither needs them.
struct BackgroundWrite::State {
  int cancel[2] = {-1, -1};  // a byte here ends the job's wait for its target
  int done[2] = {-1, -1};    // the thread's byte when the job has ended
  std::atomic<bool> finished{false};
  int result = 0;  // the job's, once `finished`
  // The window's side only:
  QEventLoop* loop = nullptr;
  bool cancelled = false;
  std::chrono::steady_clock::time_point deadline;

  ~State() {
    closeBoth(cancel);
    closeBoth(done);
  }
};

BackgroundWrite::BackgroundWrite(WriteJob job, std::chrono::milliseconds limit)
    : state_(std::make_shared<State>()), limit_(limit) {
  State& s = *state_;
  s.deadline = std::chrono::steady_clock::now() + limit;
  if (::pipe2(s.cancel, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(s.done, O_CLOEXEC | O_NONBLOCK) != 0) {
    s.result = errno;
    s.finished = true;
    return;
  }
  // The signals of the process go to the event loop's thread, which
  // answers them; the write's thread takes none (a closed FIFO is EPIPE).
  sigset_t all, kept;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &kept);
  try {
    std::thread([state = state_, job = std::move(job)] {
      int result = job(OutputFile::Limit{state->deadline, state->cancel[0]});
      state->result = result;
      state->finished.store(true, std::memory_order_release);
      ssize_t written = ::write(state->done[1], "x", 1);
      (void)written;  // the byte only wakes the wait; `finished` is the fact
    }).detach();
  } catch (const std::system_error& e) {
    s.result = e.code().value() != 0 ? e.code().value() : EAGAIN;
    s.finished = true;
  }
  pthread_sigmask(SIG_SETMASK, &kept, nullptr);
}

BackgroundWrite::~BackgroundWrite() {
  if (!state_->finished.load(std::memory_order_acquire)) Cancel();
}

int BackgroundWrite::Wait() {
  State& s = *state_;
  if (!s.finished.load(std::memory_order_acquire) && !s.cancelled) {
    QEventLoop loop;
    QSocketNotifier notifier(s.done[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&loop] { loop.exit(kDone); });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&loop] { loop.exit(kTimedOut); });
    auto left = std::chrono::ceil<std::chrono::milliseconds>(s.deadline - std::chrono::steady_clock::now()) + kGrace;
    limit.start(std::max<std::chrono::milliseconds>(left, std::chrono::milliseconds(0)));
    s.loop = &loop;
    int end = s.finished.load(std::memory_order_acquire) ? kDone : loop.exec();
    s.loop = nullptr;
    if (!s.finished.load(std::memory_order_acquire)) {
      Cancel();
      return end == kTimedOut ? ETIMEDOUT : ECANCELED;
    }
  }
  if (s.cancelled && !s.finished.load(std::memory_order_acquire)) return ECANCELED;
  return s.result;
}

void BackgroundWrite::Cancel() {
  State& s = *state_;
  if (!s.cancelled && s.cancel[1] >= 0) {
    ssize_t written = ::write(s.cancel[1], "x", 1);
    (void)written;  // a full pipe already holds a cancel
  }
  s.cancelled = true;
  if (s.loop) s.loop->exit(kCancelled);
}

int WriteInBackground(WriteJob job, std::chrono::milliseconds limit) {
  BackgroundWrite write(std::move(job), limit);
  return write.Wait();
}

}  // namespace pz
