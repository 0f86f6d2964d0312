// A file written without stopping the window: the write runs in a thread of
// its own while the event loop goes on, so that 停止, the close box and
// signals are answered meanwhile, and a target that does not take the bytes
// within the limit (a FIFO whose reader does not read) is a failed write.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "base/OutputFile.h"

namespace pz {

// How long a save may wait for its target.
inline constexpr std::chrono::milliseconds kWriteLimit{5000};

// The work of a write: it runs in the thread, owns everything it reads (a
// copy of the text or the drawing; it touches no widget), writes through
// OutputFile within `limit`, and returns 0 or an errno value.
using WriteJob = std::function<int(const OutputFile::Limit& limit)>;

// One write under way. Invariant: the thread holds the shared state and
// ends on its own, by the job's end or its limit; whoever waits for it only
// ever reads the result the thread left, or gives up waiting.
class BackgroundWrite {
 public:
  // Starts `job` in its thread, with `limit` from now.
  explicit BackgroundWrite(WriteJob job, std::chrono::milliseconds limit = kWriteLimit);
  // A write still under way is cancelled; its thread ends by itself (the
  // output's temporary file removed).
  ~BackgroundWrite();
  BackgroundWrite(const BackgroundWrite&) = delete;
  BackgroundWrite& operator=(const BackgroundWrite&) = delete;

  // Turns the event loop until the job ends; its result. ETIMEDOUT when the
  // limit passed first (a little after the job's own, should it be stuck
  // outside OutputFile's waits), ECANCELED when Cancel was called or the
  // application quit meanwhile.
  int Wait();
  // Ends the wait at once, and the job's wait for its target.
  void Cancel();

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::chrono::milliseconds limit_;
};

// Runs `job` as a BackgroundWrite and waits for it.
int WriteInBackground(WriteJob job, std::chrono::milliseconds limit = kWriteLimit);

}  // namespace pz
