// The slow pace's schedule against a clock the test sets: statements due at
// whole fractions of a second from the start, never in a burst.
#include <gtest/gtest.h>

#include "session/RunPace.h"

namespace pz::test {
namespace {

using namespace std::chrono_literals;
using Clock = RunPace::Clock;

// Statement i of a pace of N a second is due i/N seconds after the start,
// counted from the start so that rounding does not add up.
TEST(RunPace, StatementsAreDueAtFixedTimesFromTheStart) {
  struct Case {
    int perSecond;
    int statements;
    Clock::duration last;  // when the last of them is due
  };
  const Case cases[] = {{1, 5, 4s}, {30, 31, 1s}, {7, 8, 1s}, {3, 301, 100s}};
  for (const Case& c : cases) {
    RunPace pace;
    pace.Set(c.perSecond);
    Clock::time_point start{};
    pace.Restart(start);
    for (int i = 0; i + 1 < c.statements; ++i) {
      EXPECT_EQ(pace.Wait(start + (i * std::chrono::nanoseconds(1s)) / c.perSecond), Clock::duration::zero()) << c.perSecond << " " << i;
      pace.Count();
    }
    Clock::duration due = pace.Wait(start);
    EXPECT_LE(due, c.last) << c.perSecond;
    EXPECT_GT(due, c.last - 1us) << c.perSecond;
  }
}

// A statement that took part of its share shortens the wait for the next;
// one that took longer than a whole share starts the count again instead of
// letting the next statements follow at once.
TEST(RunPace, LateStatementsDoNotHurry) {
  RunPace pace;
  pace.Set(10);
  Clock::time_point start{};
  pace.Restart(start);
  pace.Count();
  EXPECT_EQ(pace.Wait(start + 40ms), 60ms);
  EXPECT_EQ(pace.Wait(start + 150ms), Clock::duration::zero());
  pace.Count();
  EXPECT_EQ(pace.Wait(start + 450ms), Clock::duration::zero());  // behind by more than a share: counts again
  pace.Count();
  EXPECT_EQ(pace.Wait(start + 450ms), 100ms);
}

// Paces beyond the range are taken at its ends; 0 is the fastest, which
// never waits.
TEST(RunPace, PacesOutsideTheRangeAreItsEnds) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {30, 30}, {31, 30}, {1000, 30}, {-5, 1}};
  for (auto [given, taken] : cases) {
    RunPace pace;
    pace.Set(given);
    EXPECT_EQ(pace.PerSecond(), taken) << given;
    EXPECT_EQ(pace.Unlimited(), taken == 0) << given;
  }
  RunPace fastest;
  fastest.Restart(Clock::time_point{});
  fastest.Count();
  EXPECT_EQ(fastest.Wait(Clock::time_point{}), Clock::duration::zero());
}

}  // namespace
}  // namespace pz::test
