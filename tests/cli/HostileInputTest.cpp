// Programs no teacher would write on purpose: huge, binary, broken text,
// extreme numbers. Each ends with a known key and a well-formed store.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/Runner.h"
#include "support/TestSupport.h"
#include "vars/StoreFormat.h"

namespace pz {
namespace {

struct Outcome {
  RunnerStatus status;
  nlohmann::json json;
};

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

std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(HostileInput, EndsWithAKnownKeyAndAWellFormedStore) {
  std::mt19937 random(7);
  std::string garbage(1 << 20, '\0');
  for (char& c : garbage) c = char(random());
  const std::string longName(100000, 'v');
  std::string manyVariables;
  for (int i = 0; i < 3000; ++i) manyVariables += "dim v" + std::to_string(i) + "\n";
  struct Case { std::string name, program, key; } cases[] = {
      {"binary garbage", garbage, "nocom"},
      {"NUL bytes", std::string("dim a\0b\nlet a = 1", 17), "nodim"},
      {"invalid UTF-8 and Shift_JIS", "dim \xFF\xFE\nlet \xFF\xFE = 2\nrun \x81", "nodim"},
      {"a 10 MB line", "' " + std::string(10'000'000, 'c') + "\nrun " + std::string(10'000'000, '9'), "overflow"},
      {"a 100,000-character label", "dim n\n:" + longName + "\nlet n = n + 1\nif n = 3 then :e\ngoto :" + longName + "\n:e", ""},
      {"a 100,000-character name", "dim " + longName + "\nlet " + longName + " = 5", ""},
      {"the largest double", "dim x\nlet x = 1e308", "overflow"},
      {"beyond the double range", "dim x\nlet x = 1e309 - 1", "overflow"},
      {"a subnormal and minus zero", "dim x\nlet x = -0\npoint -0 1e-320\nif 1e-320 = 0 then :x\n:x", ""},
      {"an exponent split by let", "dim x\nlet x = 1e-5", "nodim"},  // the scan takes "-" as the operator
      {"an exponent without digits", "dim x\nlet x = 1e", "nodim"},
      {"a sign after a sign", "dim x\nlet x = +-5", "nodim"},
      {"a deep chain of pluses", "dim x\nlet x = " + std::string(50000, '+') + "5", "nodim"},
      {"a deep chain of minuses", "rot " + std::string(50000, '-') + "5", "nodim"},
      {"a heading far out", "rot 3e38\npen 1\nrun 1e38", ""},
      {"a position beyond single range", "point 3e38 0\nrot 90\nrun 3e38", "overflow"},
      {"many variables", manyVariables + "let v2999 = 1", ""},
  };
  for (const Case& c : cases) {
    Outcome o = run(c.program);
    EXPECT_EQ(o.json["key"], c.key) << "case: " << c.name;
    EXPECT_TRUE(IsWellFormedStore(o.json["store"].get<std::string>())) << c.name;
  }
}

TEST(HostileInput, AHundredMegabyteProgramRuns) {
  Outcome o = run("pen 1\n" + repeat("run 1\n", 17'000'000), 1000);
  EXPECT_EQ(o.status, RunnerStatus::stopped);
  EXPECT_EQ(o.json["steps"], 1000);
  EXPECT_EQ(o.json["lines"].size(), 999u);
}

TEST(HostileInput, AnEndlessLoopStopsAtItsBudget) {
  Outcome o = run(":a\ngoto :a", 5000);
  EXPECT_EQ(o.status, RunnerStatus::stopped);
  EXPECT_EQ(o.json["key"], "stopped");
}

}  // namespace
}  // namespace pz
