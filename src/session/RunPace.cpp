#include "session/RunPace.h"

#include <algorithm>

namespace pz {

void RunPace::Set(int perSecond) {
  perSecond_ = perSecond == 0 ? 0 : std::clamp(perSecond, kSlowest, kFastestSlow);
}

void RunPace::Restart(Clock::time_point now) {
  start_ = now;
  done_ = 0;
}

// Statement i is due i/N seconds after the start, counted in whole
// nanoseconds from the start so that no rounding adds up.
RunPace::Clock::time_point RunPace::due() const {
  if (perSecond_ == 0) return start_;
  return start_ + std::chrono::nanoseconds(done_ * 1'000'000'000 / perSecond_);
}

RunPace::Clock::duration RunPace::period() const {
  return std::chrono::nanoseconds(perSecond_ == 0 ? 0 : 1'000'000'000 / perSecond_);
}

RunPace::Clock::duration RunPace::Wait(Clock::time_point now) {
  if (perSecond_ == 0) return Clock::duration::zero();
  Clock::time_point at = due();
  if (now >= at + period()) {
    Restart(now);
    return Clock::duration::zero();
  }
  return at > now ? at - now : Clock::duration::zero();
}

}  // namespace pz
