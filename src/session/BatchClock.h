// When a batch of a run reads the clock: often enough that a batch ends
// about when its time is up however costly its statements are, and seldom
// enough that cheap statements do not pay for the clock.
#pragma once

#include <cstdint>

namespace pz {

class BatchClock {
 public:
  // The clock is read after this many statements,
  static constexpr int kStatements = 256;
  // or as soon as the statements since the last reading have touched this
  // many bytes (program text, operands, store).
  static constexpr std::uint64_t kBytes = 64 * 1024;

  // `touched`: the interpreter's bytes touched when the batch begins.
  explicit BatchClock(std::uint64_t touched) : lastTouched_(touched) {}

  // After a statement, with the bytes touched now: true when the clock is
  // to be read, which starts the next count.
  bool Due(std::uint64_t touched) {
    if (++statements_ < kStatements && touched - lastTouched_ < kBytes) return false;
    statements_ = 0;
    lastTouched_ = touched;
    return true;
  }

 private:
  std::uint64_t lastTouched_;
  int statements_ = 0;
};

}  // namespace pz
