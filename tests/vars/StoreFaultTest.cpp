// What the store does when the file system misbehaves under a running
// program: the run stops with "fumei", nothing crashes, nothing is lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/mount.h>
#include <unistd.h>

#include "vars/Dim.h"
#include "vars/StoreFormat.h"
#include "support/TestSupport.h"

namespace pz {
namespace {

namespace fs = std::filesystem;
using test::Bench;

// Starts `program` and runs its first `steps` statements.
void startAndStep(Bench& b, const std::string& program, int steps) {
  std::string path = b.folder.Write("p.txt", program);
  ASSERT_EQ(b.interpreter.Start(path, "p.txt"), Key::none);
  for (int i = 0; i < steps; ++i) ASSERT_EQ(b.interpreter.Step(), Key::none);
}

TEST(StoreFaults, TheStoreGoneOrAFolderBetweenTwoStatements) {
  for (bool folder : {false, true}) {
    Bench b;
    startAndStep(b, "dim x\nlet x = 1\nlet x = 2\ndim y", 2);
    fs::remove(b.store.Path());
    if (folder) fs::create_directory(b.store.Path());
    EXPECT_EQ(b.interpreter.Step(), Key::fumei) << folder;
    EXPECT_FALSE(b.interpreter.Running());
    EXPECT_EQ(b.Field(Field::display), "let x = 2");
    EXPECT_EQ(b.Run("dim y"), folder ? Key::fumei : Key::none) << "a new run makes a new store";
  }
}

TEST(StoreFaults, TheProgramFileGoneDuringARun) {
  Bench b;
  startAndStep(b, "dim x\n:a\nlet x = x + 1\nif x = 5 then :b\ngoto :a\n:b", 1);
  fs::remove(b.folder.Path() + "/p.txt");
  Key key = Key::none;
  while (key == Key::none && b.interpreter.Pending()) key = b.interpreter.Step();
  EXPECT_EQ(key, Key::none);
  float x = 0;
  b.store.Hensu("x", x);
  EXPECT_EQ(x, 5);
}

// A small file system of its own, for faults only root can arrange.
class SmallFileSystem : public testing::Test {
 protected:
  test::TempFolder mountPoint;
  bool mounted = false;

  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a file system";
    mounted = ::mount("tmpfs", mountPoint.Path().c_str(), "tmpfs", 0, "size=64k") == 0;
    if (!mounted) GTEST_SKIP() << "cannot mount a file system here";
  }
  void TearDown() override {
    if (mounted) ::umount(mountPoint.Path().c_str());
  }
  // Fills the file system until no byte is left.
  void fill() {
    std::ofstream filler(mountPoint.Path() + "/filler", std::ios::binary);
    std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
};

TEST_F(SmallFileSystem, AFullDiskLeavesTheStoreExactlyAsBefore) {
  VariableStore store(mountPoint.Path());
  ASSERT_TRUE(store.Create());
  // One record that ends five bytes before a page boundary: the next record
  // is written only in part before the disk is full.
  ASSERT_EQ(Pz_dim(store, std::string(4096 - 5 - 16, 'n')), Key::none);
  std::string before = store.Contents();
  ASSERT_EQ(before.size(), 4091u);
  fill();
  EXPECT_EQ(Pz_dim(store, "y"), Key::fumei);
  EXPECT_EQ(store.Contents(), before);
  EXPECT_TRUE(IsWellFormedStore(store.Contents()));
}

TEST_F(SmallFileSystem, AReadOnlyStoreBetweenTwoStatements) {
  VariableStore store(mountPoint.Path());
  ASSERT_TRUE(store.Create());
  ASSERT_EQ(Pz_dim(store, "x"), Key::none);
  std::string before = store.Contents();
  ASSERT_EQ(::mount(nullptr, mountPoint.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  Slot x;
  ASSERT_EQ(store.FindSlot("x", x), Key::none);  // reading still works
  EXPECT_EQ(store.WriteSlot(x, "5"), Key::fumei);
  EXPECT_EQ(Pz_dim(store, "y"), Key::fumei);
  EXPECT_FALSE(store.Reset());
  EXPECT_EQ(store.Contents(), before);
}

}  // namespace
}  // namespace pz
