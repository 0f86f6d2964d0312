// The pace of a slow run: statements are due at fixed times counted from the
// moment the pace was set, so the run keeps to the clock however long each
// statement takes, as long as it takes less than its share of the second.
#pragma once

#include <chrono>
#include <cstdint>

namespace pz {

class RunPace {
 public:
  using Clock = std::chrono::steady_clock;

  // The slowest and the fastest pace below the unlimited one, in statements a
  // second.
  static constexpr int kSlowest = 1;
  static constexpr int kFastestSlow = 30;

  // Statements a second, or 0 for no pace at all (the run goes as fast as it
  // can). A value outside 1..30 is taken as the nearest end of that range,
  // except 0.
  void Set(int perSecond);
  int PerSecond() const { return perSecond_; }
  bool Unlimited() const { return perSecond_ == 0; }

  // Counts from `now`: the next statement is due at once.
  void Restart(Clock::time_point now);
  // How long until the next statement is due; zero when it is due already.
  // A run that fell more than one statement behind (a statement took longer
  // than its share) starts counting again from `now` instead of hurrying to
  // catch up, so it never shows a burst of statements.
  Clock::duration Wait(Clock::time_point now);
  // One more statement has run.
  void Count() { ++done_; }

 private:
  Clock::time_point due() const;
  Clock::duration period() const;

  int perSecond_ = 0;
  Clock::time_point start_{};
  std::int64_t done_ = 0;
};

}  // namespace pz
