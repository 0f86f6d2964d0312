// Whole programs through the runner: each programs/NAME.txt runs, and every
// member of programs/NAME.json must equal the member of the runner's JSON.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "cli/Runner.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

// Builds a list of test cases from a folder: the stem of each .txt file becomes a parameter of the
// Programs suite, so a new pair of .txt and .json files is a new case without a change here. Each
// case calls RunProgram in this process with the JSON output on, and compares what it wrote to the
// two string streams with the expectation. The names are sorted because a directory iterator gives
// no fixed order.
std::vector<std::string> programNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(PZ_TEST_DATA) / "cli" / "programs"))
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class Programs : public testing::TestWithParam<std::string> {};

TEST_P(Programs, GiveTheirExpectedOutcome) {
  fs::path folder = fs::path(PZ_TEST_DATA) / "cli" / "programs";
  std::ifstream expectedFile(folder / (GetParam() + ".json"));
  ASSERT_TRUE(expectedFile) << "no expectation for " << GetParam();
  nlohmann::json expected = nlohmann::json::parse(expectedFile);

  RunnerOptions options;
  options.json = true;
  options.program = (folder / (GetParam() + ".txt")).string();
  std::ostringstream out, err;
  RunnerStatus status = RunProgram(options, out, err);
  nlohmann::json actual = nlohmann::json::parse(out.str());

  // Only the members named in the expectation are compared, so a .json file may hold just those
  // that matter to its program.
  for (const auto& [member, value] : expected.items()) EXPECT_EQ(actual[member], value) << GetParam() << ": " << member;
  // A message in the JSON decides which status is due. A program that finishes well must also
  // leave the error stream empty, and one that fails must write something there.
  bool failed = !actual["message"].get<std::string>().empty();
  EXPECT_EQ(status, failed ? RunnerStatus::failed : RunnerStatus::finished);
  EXPECT_EQ(err.str().empty(), !failed) << err.str();
}

INSTANTIATE_TEST_SUITE_P(Files, Programs, testing::ValuesIn(programNames()),
                         [](const testing::TestParamInfo<std::string>& p) {
                           // GoogleTest takes only letters, digits and underscores in a
                           // parameter's name, so "a-b" becomes "a_b". File names that differ only
                           // in that character would clash.
                           std::string name = p.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace pz
