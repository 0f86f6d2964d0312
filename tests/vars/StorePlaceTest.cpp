// The place of a window's store: the application folder when it can be
// written and is free, else a folder of the user's own or of the window's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/TestSupport.h"
#include "vars/StorePlace.h"

namespace pz {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// The paths in `folder`, sorted.
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) found.push_back(entry.path().string());
  std::sort(found.begin(), found.end());
  return found;
}

// An environment whose runtime folder is a fresh temporary folder.
struct Places {
  TempFolder app;
  TempFolder runtime;
  PlaceEnvironment environment{runtime.Path(), runtime.Path()};
};

// The lock is the folder's own: the store, made empty, is all the place
// adds to the folder, while it is held and after.
TEST(StorePlace, FirstWindowTakesTheApplicationFolderAndItsLock) {
  Places p;
  std::optional<StorePlace> place = StorePlace::Choose(p.app.Path(), p.environment);
  EXPECT_EQ(place->Folder(), p.app.Path());
  EXPECT_TRUE(place->Locked());
  EXPECT_FALSE(place->Own());
  const std::vector<std::string> justTheStore{p.app.Path() + "/PzTemp.txt"};
  EXPECT_EQ(entries(p.app.Path()), justTheStore);
  EXPECT_EQ(p.app.Read("PzTemp.txt"), "");
  place.reset();
  EXPECT_EQ(entries(p.app.Path()), justTheStore);
}

// A second window gets a folder of its own, which goes with it; the first
// keeps the shared place; once the first is gone, the shared place is free.
TEST(StorePlace, SecondWindowNeverSharesAndTheLockIsFreedAtTheEnd) {
  Places p;
  std::optional<StorePlace> first = StorePlace::Choose(p.app.Path(), p.environment);
  std::string second;
  {
    StorePlace other = StorePlace::Choose(p.app.Path(), p.environment);
    second = other.Folder();
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, p.app.Path());
    EXPECT_TRUE(other.Own());
    EXPECT_EQ(fs::path(second).parent_path(), fs::path(p.runtime.Path()));
    EXPECT_TRUE(fs::is_directory(second));
  }
  EXPECT_FALSE(fs::exists(second));
  first.reset();
  StorePlace third = StorePlace::Choose(p.app.Path(), p.environment);
  EXPECT_EQ(third.Folder(), p.app.Path());
  EXPECT_TRUE(third.Locked());
}

// An application folder that cannot take files sends the store into the
// user's private folder under the runtime folder, or the temporary one.
TEST(StorePlace, UnwritableApplicationFolderUsesTheUsersPrivateFolder) {
  struct Case { bool withRuntime; };
  for (Case c : {Case{true}, Case{false}}) {
    Places p;
    TempFolder temp;
    PlaceEnvironment environment{c.withRuntime ? p.runtime.Path() : "", temp.Path()};
    StorePlace place = StorePlace::Choose(p.app.Path() + "/missing", environment);
    fs::path expectedBase = c.withRuntime ? p.runtime.Path() : temp.Path();
    EXPECT_EQ(fs::path(place.Folder()).parent_path(), expectedBase) << c.withRuntime;
    EXPECT_TRUE(place.Locked());
    struct stat info {};
    ASSERT_EQ(::lstat(place.Folder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

// A user folder that others could write into is not trusted: the store goes
// into a folder of the window's own instead.
TEST(StorePlace, UserFolderOpenToOthersIsNotUsed) {
  Places p;
  std::string shared = p.runtime.Path() + "/pz-" + std::to_string(::geteuid());
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all);
  StorePlace place = StorePlace::Choose(p.app.Path() + "/missing", p.environment);
  EXPECT_NE(place.Folder(), shared);
  EXPECT_TRUE(place.Own());
}

// A store name in the application folder that cannot be made the store (a
// link to another file, symbolic or hard, a FIFO, a folder) sends the window
// to a folder of its own, with its store there; the name is left as it is
// and the file a link points at keeps every byte.
TEST(StorePlace, AStoreNameTakenByAnythingElseSendsTheStoreToAFolderOfItsOwn) {
  const char* const kinds[] = {"symlink", "hard link", "fifo", "folder"};
  for (const char* kind : kinds) {
    Places p;
    TempFolder elsewhere;
    const std::string victim = elsewhere.Write("victim.txt", "\"x\",\"     1.00\"\r\n");
    const std::string name = p.app.Path() + "/PzTemp.txt";
    const std::string k = kind;
    if (k == "symlink") fs::create_symlink(victim, name);
    if (k == "hard link") fs::create_hard_link(victim, name);
    if (k == "fifo") {
      ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
    }
    if (k == "folder") fs::create_directory(name);
    fs::file_type planted = fs::symlink_status(name).type();
    StorePlace place = StorePlace::Choose(p.app.Path(), p.environment);
    EXPECT_TRUE(place.Own()) << kind;
    EXPECT_FALSE(place.Locked()) << kind;
    EXPECT_EQ(fs::path(place.Folder()).parent_path(), fs::path(p.runtime.Path())) << kind;
    EXPECT_TRUE(fs::is_regular_file(place.Folder() + "/PzTemp.txt")) << kind;
    EXPECT_EQ(fs::file_size(place.Folder() + "/PzTemp.txt"), 0u) << kind;
    EXPECT_EQ(fs::symlink_status(name).type(), planted) << kind;
    EXPECT_EQ(elsewhere.Read("victim.txt"), "\"x\",\"     1.00\"\r\n") << kind;
  }
}

TEST(StorePlace, MovedPlaceKeepsTheLock) {
  Places p;
  StorePlace moved;
  moved = StorePlace::Choose(p.app.Path(), p.environment);
  EXPECT_TRUE(moved.Locked());
  StorePlace other = StorePlace::Choose(p.app.Path(), p.environment);
  EXPECT_TRUE(other.Own());
}

// An installed window (its files in ../share/pz, none beside it) keeps its
// store in the runtime folder's "pz", never beside the executable; a build
// folder keeps the application folder.
TEST(StorePlace, AnInstalledWindowKeepsItsStoreInTheRuntimeFolder) {
  Places p;
  fs::create_directories(p.app.Path() + "/bin");
  fs::create_directories(p.app.Path() + "/share/pz/Help");
  StorePlace installed = StorePlace::Choose(p.app.Path() + "/bin", p.environment);
  EXPECT_EQ(installed.Folder(), p.runtime.Path() + "/pz");
  EXPECT_TRUE(installed.Locked());
  EXPECT_TRUE(fs::exists(p.runtime.Path() + "/pz/PzTemp.txt"));
  EXPECT_EQ(fs::status(p.runtime.Path() + "/pz").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(p.app.Path() + "/bin"));
  fs::create_directories(p.app.Path() + "/build/Help");
  EXPECT_EQ(StorePlace::Choose(p.app.Path() + "/build", p.environment).Folder(), p.app.Path() + "/build");
}

// The folder a killed window left (no lock held on it) is removed when the
// next window gets a folder of its own; that of a window still open stays.
TEST(StorePlace, TheFolderOfAKilledWindowIsRemovedAtTheNextStart) {
  Places p;
  std::string stale = p.runtime.Path() + "/pz-Ab3dE9";
  fs::create_directory(stale);
  std::ofstream(stale + "/PzTemp.txt") << "\"x\",\"     1.00\"\r\n";
  std::optional<StorePlace> first = StorePlace::Choose(p.app.Path(), p.environment);
  StorePlace second = StorePlace::Choose(p.app.Path(), p.environment);
  ASSERT_TRUE(second.Own());
  EXPECT_FALSE(fs::exists(stale));
  StorePlace third = StorePlace::Choose(p.app.Path(), p.environment);
  ASSERT_TRUE(third.Own());
  EXPECT_TRUE(fs::exists(second.Folder() + "/PzTemp.txt")) << "a window still open keeps its folder";
}

}  // namespace
}  // namespace pz
