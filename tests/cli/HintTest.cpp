// The hint for a learner's slip in pz-run's JSON and on its standard error:
// each slip of the table through the real executable.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/PzRunProcess.h"
#include "support/Slips.h"

namespace pz {
namespace {

TEST(PzRunHint, EachSlipOfTheTableHasItsHintInTheJson) {
  test::TempFolder work, tmp;
  for (const test::SlipCase& c : test::kSlipCases) {
    work.Write("slip.txt", c.program);
    test::ProcessResult r = test::RunPzRun(work, tmp, "--json slip.txt");
    nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["key"], c.key) << c.program;
    EXPECT_EQ(j["hint"], c.hint) << c.program;
    bool failed = std::string(c.key) != "" && std::string(c.key) != "end";
    EXPECT_EQ(r.status, failed ? 1 : 0) << c.program;
    // Standard error tells the hint on a line of its own; the JSON's message stays as it is.
    if (!std::string(c.hint).empty())
      EXPECT_NE(r.err.find("\n  " + std::string(c.hint) + "\n"), std::string::npos) << r.err;
    else
      EXPECT_EQ(r.err.find("ヒント"), std::string::npos) << r.err;
    EXPECT_EQ(j["message"].get<std::string>().find("ヒント"), std::string::npos);
  }
}

}  // namespace
}  // namespace pz
