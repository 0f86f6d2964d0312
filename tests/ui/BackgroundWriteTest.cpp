// Writes off the event loop: the result of a job that ends, ETIMEDOUT for one
// that is stuck past its limit, ECANCELED for a wait that is cancelled; the
// event loop turns meanwhile, and a job given up still ends by itself.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <memory>
#include <poll.h>

#include "ui/UiSupport.h"
#include "ui/common/BackgroundWrite.h"

namespace pz::test {
namespace {

using namespace std::chrono_literals;

// A job that waits, as a target that takes nothing makes a write wait, for
// its cancel or its deadline; past its deadline when `ignoresDeadline`; and
// when `deaf`, for neither: stuck outside any wait, it ends by itself after
// 1.5 s.
WriteJob waitingJob(std::shared_ptr<std::atomic<bool>> ended, bool ignoresDeadline, bool deaf, int result = EIO) {
  return [ended, ignoresDeadline, deaf, result](const OutputFile::Limit& limit) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      if (deaf) {
        if (std::chrono::steady_clock::now() - start >= 1500ms) break;
        ::poll(nullptr, 0, 20);
        continue;
      }
      auto left = std::chrono::ceil<std::chrono::milliseconds>(limit.deadline - std::chrono::steady_clock::now());
      if (!ignoresDeadline && left <= 0ms) break;
      pollfd cancel{limit.cancel, POLLIN, 0};
      if (::poll(&cancel, 1, 20) > 0) break;
    }
    *ended = true;
    return result;
  };
}

TEST(BackgroundWrite, EachWayAWaitEnds) {
  struct Case {
    const char* name;
    bool ignoresDeadline;
    bool cancelled;  // by a timer while the loop turns
    int expected;
  } cases[] = {
      {"a job that ends at its limit", false, false, EIO},
      {"a job stuck past its limit", true, false, ETIMEDOUT},
      // The job takes no notice of the cancel, so that the wait's own end
      // is what is seen: a job that ends on its cancel gives its own result.
      {"a wait cancelled", true, true, ECANCELED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    BackgroundWrite write(waitingJob(ended, c.ignoresDeadline, c.cancelled), 200ms);
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(10);
    if (c.cancelled) QTimer::singleShot(100, [&] { write.Cancel(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(write.Wait(), c.expected);
    if (c.cancelled) {
      EXPECT_LT(clock.elapsed(), 200 + 1000) << "the cancel did not end the wait";
    }
    EXPECT_GT(ticks, 3) << "the event loop stood still";
    EXPECT_TRUE(WaitFor([&] { return ended->load(); }, 3000)) << "the job's thread never ended";
  }
  EXPECT_EQ(WriteInBackground([](const OutputFile::Limit&) { return 0; }), 0);
}

}  // namespace
}  // namespace pz::test
