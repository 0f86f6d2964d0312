// What the store does when the file system misbehaves under a running
// program: the run stops with "fumei", nothing crashes, nothing is lost.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// What can be put under the store's name in place of the store: a link to
// another file (symbolic or hard), a FIFO, a folder.
enum class Planted { symlink, hardLink, fifo, folder };

struct PlantedCase {
  const char* name;
  Planted what;
};

constexpr PlantedCase kPlanted[] = {
    {"a symbolic link", Planted::symlink},
    {"a hard link", Planted::hardLink},
    {"a FIFO", Planted::fifo},
    {"a folder", Planted::folder},
};

// A file of another's that looks like a store, so that a store operation
// that wrongly used it would find its records and write into it.
constexpr const char* kVictim = "\"x\",\"     1.00\"\r\n\"y\",\"     2.00\"\r\n";

// Puts `what` at `path`; a link points at `victim`.
void plant(Planted what, const std::string& path, const std::string& victim) {
  fs::remove(path);
  switch (what) {
    case Planted::symlink: fs::create_symlink(victim, path); break;
    case Planted::hardLink: fs::create_hard_link(victim, path); break;
    case Planted::fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case Planted::folder: fs::create_directory(path); break;
  }
}

fs::file_type plantedType(Planted what) {
  switch (what) {
    case Planted::symlink: return fs::file_type::symlink;
    case Planted::hardLink: return fs::file_type::regular;
    case Planted::fifo: return fs::file_type::fifo;
    case Planted::folder: return fs::file_type::directory;
  }
  return fs::file_type::none;
}

// Making the store never opens what has its name: a store left there is
// replaced by an empty one; anything else is refused and left as it is,
// and the file a link points at keeps every byte.
TEST(StoreFaults, CreatingTheStoreNeverOpensWhatHasItsName) {
  for (const PlantedCase& c : kPlanted) {
    test::TempFolder folder, elsewhere;
    std::string victim = elsewhere.Write("victim.txt", kVictim);
    VariableStore store(folder.Path());
    plant(c.what, store.Path(), victim);
    EXPECT_FALSE(store.Create()) << c.name;
    EXPECT_EQ(elsewhere.Read("victim.txt"), kVictim) << c.name;
    EXPECT_EQ(fs::symlink_status(store.Path()).type(), plantedType(c.what)) << c.name << ": left where it was";
  }
  test::TempFolder folder;
  folder.Write("PzTemp.txt", kVictim);
  VariableStore store(folder.Path());
  EXPECT_TRUE(store.Create());
  EXPECT_EQ(folder.Read("PzTemp.txt"), "");
}

// A store put in place of the store during a run is refused by the next
// statement with fumei, whatever it is, without waiting on it; the file a
// link points at keeps every byte.
TEST(StoreFaults, AnythingPutInPlaceOfTheStoreDuringARunIsFumei) {
  for (const PlantedCase& c : kPlanted) {
    Bench b;
    test::TempFolder elsewhere;
    std::string victim = elsewhere.Write("victim.txt", kVictim);
    startAndStep(b, "dim x\ndim y\nlet x = 1\nlet x = 2\nrun y", 3);
    plant(c.what, b.store.Path(), victim);
    EXPECT_EQ(b.interpreter.Step(), Key::fumei) << c.name;
    EXPECT_EQ(elsewhere.Read("victim.txt"), kVictim) << c.name;
    Slot slot{5, "     1.00"};  // x's value in the victim
    EXPECT_EQ(b.store.WriteSlot(slot, 7.0), Key::fumei) << c.name;
    EXPECT_EQ(Pz_dim(b.store, "z"), Key::fumei) << c.name;
    EXPECT_EQ(elsewhere.Read("victim.txt"), kVictim) << c.name;
  }
}

// The check through fstat, used where the system has no statx, accepts
// what the store's own check accepts: a regular file with one name, with its
// size, and the file made when one is named; a hard link, a FIFO, a folder
// and another file in the made one's place are refused.
TEST(StoreFaults, TheCheckThroughFstatRefusesWhatStatxRefuses) {
  test::TempFolder folder, elsewhere;
  std::string victim = elsewhere.Write("victim.txt", kVictim);
  std::string own = folder.Write("own.txt", kVictim);
  int fd = ::open(own.c_str(), O_RDONLY);
  off_t size = 0;
  struct stat info {};
  ASSERT_EQ(::fstat(fd, &info), 0);
  FileIdentity made = IdentityOf(info);
  EXPECT_TRUE(PlainOwnFile(fd, nullptr, size));
  EXPECT_TRUE(PlainOwnFile(fd, &made, size));
  EXPECT_EQ(size, off_t(std::strlen(kVictim)));
  ::close(fd);
  fd = ::open(victim.c_str(), O_RDONLY);
  EXPECT_FALSE(PlainOwnFile(fd, &made, size)) << "another file";
  ::close(fd);
  for (const PlantedCase& c : kPlanted) {
    if (c.what == Planted::symlink) continue;  // the store never opens through one
    std::string path = folder.Path() + "/planted";
    plant(c.what, path, victim);
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0) << c.name;
    EXPECT_FALSE(PlainOwnFile(fd, nullptr, size)) << c.name;
    ::close(fd);
    fs::remove(path);
  }
}

// A user's file renamed or linked onto the store's name mid-run is not the
// store the run made: the next change is fumei and writes nothing, the end
// of the run leaves it where it is, and the next run does not take it over.
TEST(StoreFaults, AFileRenamedOntoTheStoreIsNeverWrittenNorRemoved) {
  for (bool hardLinked : {false, true}) {
    Bench b;
    test::TempFolder elsewhere;
    std::string victim = elsewhere.Write("marks.csv", kVictim);
    startAndStep(b, "dim x\nlet x = 1\nlet x = 2\ndim z", 2);
    if (hardLinked) {
      fs::remove(b.store.Path());
      fs::create_hard_link(victim, b.store.Path());
      fs::remove(victim);  // the store's name is now the file's only one
    } else {
      fs::rename(victim, b.store.Path());
    }
    EXPECT_EQ(b.interpreter.Step(), Key::fumei) << hardLinked;
    EXPECT_EQ(b.store.WriteSlot(Slot{5, "     1.00"}, 7.0), Key::fumei) << hardLinked;
    EXPECT_EQ(Pz_dim(b.store, "z"), Key::fumei) << hardLinked;
    b.store.Remove();
    EXPECT_FALSE(b.store.Reset()) << hardLinked;
    EXPECT_EQ(b.folder.Read("PzTemp.txt"), kVictim) << hardLinked << ": untouched and still in place";
  }
}

// A store grown past 1 GiB (here sparse, to 50 GB) cannot be read: every
// operation is fumei at once, and none reads or allocates it whole.
TEST(StoreFaults, AStoreGrownHugeIsFumei) {
  for (off_t size : {off_t(VariableStore::kMaxBytes) + 1, off_t(50) * 1000 * 1000 * 1000}) {
    Bench b;
    startAndStep(b, "dim x\nlet x = 1\nlet x = 2", 2);
    ASSERT_EQ(::truncate(b.store.Path().c_str(), size), 0);
    EXPECT_EQ(b.interpreter.Step(), Key::fumei) << size;
    float value = 0;
    EXPECT_EQ(b.store.Hensu("x", value), Key::fumei) << size;
    EXPECT_EQ(b.store.Contains("y"), Key::fumei) << size;
    EXPECT_EQ(Pz_dim(b.store, "y"), Key::fumei) << size;
    EXPECT_EQ(b.store.WriteSlot(Slot{5, "000000.00"}, 3.0), Key::fumei) << size;
    EXPECT_EQ(fs::file_size(b.store.Path()), std::uintmax_t(size));
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define PZ_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PZ_ADDRESS_SANITIZER 1
#endif
#endif

// A store that memory cannot hold is fumei too, never the end of the
// program: here a process whose address space is bounded reads a store of
// 512 MiB (within the size read), in a child so that the bound stays there.
TEST(StoreFaults, AStoreThatMemoryCannotHoldIsFumei) {
#ifdef PZ_ADDRESS_SANITIZER
  GTEST_SKIP() << "the address sanitizer needs an unbounded address space";
#else
  Bench b;
  startAndStep(b, "dim x\nlet x = 1", 1);
  ASSERT_EQ(::truncate(b.store.Path().c_str(), off_t(512) << 20), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit bound{};
    bound.rlim_cur = bound.rlim_max = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(128) << 20);
    ::setrlimit(RLIMIT_AS, &bound);
    float value = 0;
    ::_exit(b.store.Hensu("x", value) == Key::fumei ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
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
