// Programs no teacher would write on purpose: huge, binary, broken text,
// extreme numbers. Each ends with a known key and a well-formed store.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/Runner.h"
#include "support/HostilePrograms.h"
#include "support/TestSupport.h"
#include "vars/StoreFormat.h"

namespace pz {
namespace {

struct Outcome {
  RunnerStatus status;
  nlohmann::json json;
};

// Runs the program inside the test process, with string streams in place of the standard ones. The
// folder lives until the return, so the program file is there for the whole run. The parse throws
// if the output is not JSON, which fails the test.
Outcome run(const std::string& program, long maxSteps = 100000) {
  test::TempFolder folder;
  RunnerOptions options;
  options.json = true;
  options.maxSteps = maxSteps;
  options.program = folder.Write("hostile.txt", program);
  std::ostringstream out, err;
  RunnerStatus status = RunProgram(options, out, err);
  return {status, nlohmann::json::parse(out.str())};
}

TEST(HostileInput, EndsWithAKnownKeyAndAWellFormedStore) {
  for (const test::HostileProgram& h : test::HostilePrograms()) {
    Outcome o = run(h.program);
    EXPECT_EQ(o.json["key"], KeyName(h.key)) << "case: " << h.name;
    EXPECT_TRUE(IsWellFormedStore(o.json["store"].get<std::string>())) << h.name;
  }
}

TEST(HostileInput, AHundredMegabyteProgramRuns) {
  // 17,000,000 lines of six bytes make 102 MB, and the budget of 1000 steps ends the run early.
  Outcome o = run("pen 1\n" + test::Repeat("run 1\n", 17'000'000), 1000);
  EXPECT_EQ(o.status, RunnerStatus::stopped);
  EXPECT_EQ(o.json["steps"], 1000);
  // "pen 1" takes the first step, which leaves 999 for lines.
  EXPECT_EQ(o.json["lines"].size(), 999u);
}

TEST(HostileInput, AnEndlessLoopStopsAtItsBudget) {
  Outcome o = run(":a\ngoto :a", 5000);
  EXPECT_EQ(o.status, RunnerStatus::stopped);
  EXPECT_EQ(o.json["key"], "stopped");
}

}  // namespace
}  // namespace pz
