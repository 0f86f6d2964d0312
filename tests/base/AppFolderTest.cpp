// Finding the files that belong beside the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/AppFolder.h"
#include "support/TestSupport.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

// Works on real files: the application folder must hold the test binary itself, so renaming
// pz_base_tests breaks this check, and a bare name must resolve beside the application or in
// share/pz, or come back unchanged.
TEST(AppFolder, IsTheExecutablesFolder) {
  EXPECT_TRUE(fs::exists(ApplicationFolder() + "/pz_base_tests"));
}

TEST(ResolveProgramName, LooksUpABareNameBesideTheApplication) {
  test::TempFolder app, installed;
  app.Write("demo.txt", "run 1");
  fs::create_directories(installed.Path() + "/bin");
  // Mimics an installed tree: the lookup is given the bin folder and must reach its sibling
  // share/pz.
  fs::create_directories(installed.Path() + "/share/pz");
  std::ofstream(installed.Path() + "/share/pz/shared.txt") << "run 1";
  EXPECT_EQ(ResolveProgramName("demo.txt", app.Path()), app.Path() + "/demo.txt");
  EXPECT_EQ(ResolveProgramName("shared.txt", installed.Path() + "/bin"), installed.Path() + "/share/pz/shared.txt");
  EXPECT_EQ(ResolveProgramName("none.txt", app.Path()), "none.txt");        // left as given
  EXPECT_EQ(ResolveProgramName("sub/demo.txt", app.Path()), "sub/demo.txt");  // not a bare name
  EXPECT_EQ(ResolveProgramName("", app.Path()), "");
}

}  // namespace
}  // namespace pz
