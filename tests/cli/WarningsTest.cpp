// The warnings of a program in pz-run's JSON and on its standard error: each
// case of the table through the real executable, with its line and text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/PzRunProcess.h"
#include "support/WarningCases.h"

namespace pz {
namespace {

TEST(PzRunWarnings, EachCaseOfTheTableHasItsWarningsInTheJson) {
  test::TempFolder work, tmp;
  for (const test::WarningCase& c : test::kWarningCases) {
    work.Write("case.txt", c.program);
    test::ProcessResult r = test::RunPzRun(work, tmp, "--json case.txt");
    nlohmann::json j = nlohmann::json::parse(r.out);
    nlohmann::json expected = nlohmann::json::array();
    std::string told;  // standard error tells each warning on a line of its own
    for (const test::ExpectedWarning& w : c.warnings) {
      expected.push_back({{"line", w.line}, {"text", w.text}});
      told += "case.txt:" + std::to_string(w.line) + ": 注意: " + std::string(w.text) + "\n";
    }
    EXPECT_EQ(j["warnings"], expected) << c.program;
    EXPECT_TRUE(r.err.ends_with(told)) << c.program << ": " << r.err;
    EXPECT_EQ(j["message"].get<std::string>().find("注意"), std::string::npos) << "the warnings stay out of the message";
  }
}

TEST(PzRunWarnings, AProgramFromStandardInputGetsItsWarningsToo) {
  test::TempFolder work, tmp;
  work.Write("in.txt", "run 100\n");
  test::ProcessResult r = test::RunPzRun(work, tmp, "--json - <in.txt");
  nlohmann::json j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["warnings"].size(), 1u);
  EXPECT_EQ(j["warnings"][0]["line"], 1);
}

}  // namespace
}  // namespace pz
