// When a batch reads the clock: after 256 statements, or as soon as the
// statements since the last reading have touched 64 KiB.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "session/BatchClock.h"

namespace pz::test {
namespace {

struct Case {
  const char* name;
  std::uint64_t perStatement;  // bytes each statement touches
  int statements;
  std::vector<int> readings;   // the statements (from 1) after which the clock is read
};

TEST(BatchClock, ReadsAfterTheStatementsOrTheBytes) {
  const Case cases[] = {
      {"cheap statements", 10, 600, {256, 512}},
      {"nothing touched", 0, 300, {256}},
      {"64 KiB reached by the fourth", 16 * 1024, 9, {4, 8}},
      {"just below 64 KiB each", 64 * 1024 - 1, 4, {2, 4}},
      {"each statement alone over 64 KiB", 30'000'000, 3, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    const std::uint64_t start = 1'000'000;  // the count goes on from run to run
    BatchClock clock(start);
    std::vector<int> readings;
    for (int i = 1; i <= c.statements; ++i)
      if (clock.Due(start + c.perStatement * std::uint64_t(i))) readings.push_back(i);
    EXPECT_EQ(readings, c.readings) << c.name;
  }
}

}  // namespace
}  // namespace pz::test
