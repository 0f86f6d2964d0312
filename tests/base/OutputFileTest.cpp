// Output files: written whole or not at all, onto the file the user named,
// with the mode a user expects, and every failure reported.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "base/OutputFile.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

namespace pz {
namespace {

namespace fs = std::filesystem;

int modeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A writer that gives some bytes and then fails on its own.
int failingWriter(const ByteSink& sink) {
  sink("partial");
  return EIO;
}

TEST(OutputFile, NewFileGetsTheUsualModeLessTheUmask) {
  test::TempFolder folder;
  for (mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
    mode_t old = ::umask(mask);
    std::string path = folder.Path() + "/new" + std::to_string(mask);
    EXPECT_EQ(WriteOutputFile(path, "bytes"), 0);
    ::umask(old);
    EXPECT_EQ(modeOf(path), int(0666 & ~mask)) << mask;
    EXPECT_EQ(folder.Read("new" + std::to_string(mask)), "bytes");
  }
}

TEST(OutputFile, ReplacedFileKeepsItsModeAndNothingElseIsLeft) {
  test::TempFolder folder;
  std::string path = folder.Write("d.png", "old contents");
  ::chmod(path.c_str(), 0640);
  EXPECT_EQ(WriteOutputFile(path, "new"), 0);
  EXPECT_EQ(folder.Read("d.png"), "new");
  EXPECT_EQ(modeOf(path), 0640);
  EXPECT_EQ(namesIn(folder.Path()), std::vector<std::string>{"d.png"});
}

// A failure at any point leaves the old file byte for byte, and no
// temporary file beside it.
TEST(OutputFile, AFailedWriteLeavesTheOldFile) {
  test::TempFolder folder;
  std::string path = folder.Write("d.svg", "old");
  EXPECT_EQ(WriteOutputFile(path, failingWriter), EIO);
  EXPECT_EQ(folder.Read("d.svg"), "old");
  EXPECT_EQ(namesIn(folder.Path()), std::vector<std::string>{"d.svg"});

  test::SmallDisk disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "a full disk needs root to mount a tmpfs";
  std::string onDisk = disk.Path() + "/d.png";
  ASSERT_EQ(WriteOutputFile(onDisk, std::string(20000, 'o')), 0);
  int error = WriteOutputFile(onDisk, [](const ByteSink& sink) {
    std::string block(8192, 'n');
    for (int i = 0; i < 100; ++i)
      if (!sink(block)) return EIO;
    return 0;
  });
  EXPECT_EQ(error, ENOSPC);
  EXPECT_EQ(test::ReadFile(onDisk), std::string(20000, 'o'));
  EXPECT_EQ(namesIn(disk.Path()), std::vector<std::string>{"d.png"});
}

TEST(OutputFile, FailuresSayWhy) {
  test::TempFolder folder;
  fs::create_directory(folder.Path() + "/sub");
  struct Case {
    std::string path;
    int error;
  } cases[] = {
      {"/dev/full", ENOSPC},
      {folder.Path() + "/missing/d.png", ENOENT},
      {folder.Path() + "/sub", EISDIR},
      {folder.Path() + "/sub/", EISDIR},
      {"", ENOENT},
  };
  for (const Case& c : cases) {
    OutputFile file(c.path);
    bool ok = file.Open() && file.Write(std::string(100000, 'x')) && file.Commit();
    EXPECT_FALSE(ok) << c.path;
    EXPECT_EQ(file.Error(), c.error) << c.path << ": " << file.Reason();
    EXPECT_FALSE(file.Reason().empty());
  }
  test::SmallDisk disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "a read-only disk needs root to mount a tmpfs";
  std::string kept = disk.Path() + "/kept.png";
  ASSERT_EQ(WriteOutputFile(kept, "kept"), 0);
  ASSERT_TRUE(disk.MakeReadOnly());
  EXPECT_EQ(WriteOutputFile(kept, "new"), EROFS);
  EXPECT_EQ(WriteOutputFile(disk.Path() + "/new.png", "new"), EROFS);
  EXPECT_EQ(test::ReadFile(kept), "kept");
}

// A link is the user's way of naming a file: the file it leads to is
// replaced (or made), and the link stays a link.
TEST(OutputFile, ALinkIsFollowedToTheFileItNames) {
  test::TempFolder folder;
  fs::create_directory(folder.Path() + "/real");
  std::string target = folder.Write("real/d.png", "old");
  ::chmod(target.c_str(), 0604);
  fs::create_symlink("real/d.png", folder.Path() + "/relative");
  fs::create_symlink(folder.Path() + "/relative", folder.Path() + "/chain");
  fs::create_symlink("real/made.png", folder.Path() + "/dangling");
  fs::create_symlink("loop", folder.Path() + "/loop");

  EXPECT_EQ(WriteOutputFile(folder.Path() + "/relative", "one"), 0);
  EXPECT_EQ(folder.Read("real/d.png"), "one");
  EXPECT_EQ(WriteOutputFile(folder.Path() + "/chain", "two"), 0);
  EXPECT_EQ(folder.Read("real/d.png"), "two");
  EXPECT_EQ(modeOf(target), 0604);
  EXPECT_TRUE(fs::is_symlink(folder.Path() + "/relative"));
  EXPECT_TRUE(fs::is_symlink(folder.Path() + "/chain"));

  EXPECT_EQ(WriteOutputFile(folder.Path() + "/dangling", "made"), 0);
  EXPECT_EQ(folder.Read("real/made.png"), "made");
  EXPECT_TRUE(fs::is_symlink(folder.Path() + "/dangling"));

  EXPECT_EQ(WriteOutputFile(folder.Path() + "/loop", "x"), ELOOP);
  EXPECT_EQ(namesIn(folder.Path() + "/real"), (std::vector<std::string>{"d.png", "made.png"}));
}

// A FIFO is written in place, to whoever reads it.
TEST(OutputFile, AFifoIsWrittenDirectly) {
  test::TempFolder folder;
  std::string fifo = folder.Path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = test::ReadFile(fifo); });
  EXPECT_EQ(WriteOutputFile(fifo, std::string(300000, 'f')), 0);
  reader.join();
  EXPECT_EQ(received, std::string(300000, 'f'));
  EXPECT_EQ(namesIn(folder.Path()), std::vector<std::string>{"fifo"});

  // A caller that must not block gets ENXIO at once when no one reads.
  EXPECT_EQ(WriteOutputFile(fifo, "bytes", OutputFile::Fifo::failWithoutReader), ENXIO);
  std::thread late([&] { received = test::ReadFile(fifo); });
  while (WriteOutputFile(fifo, std::string(300000, 'g'), OutputFile::Fifo::failWithoutReader) == ENXIO) std::this_thread::yield();
  late.join();
  EXPECT_EQ(received, std::string(300000, 'g'));  // once open, the writes wait for the reader
}

// Within a limit, a FIFO whose reader does not read fails when the deadline
// passes or the cancel descriptor is readable, whichever comes first; one
// whose reader reads takes every byte, slowly as it may; a regular file is
// written as always.
TEST(OutputFile, ALimitEndsAWaitForAReaderThatDoesNotRead) {
  using namespace std::chrono_literals;
  test::TempFolder folder;
  std::string fifo = folder.Path() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int cancel[2];
  ASSERT_EQ(::pipe(cancel), 0);
  const std::string big(300000, 'h');
  auto in = [](std::chrono::milliseconds ms) { return std::chrono::steady_clock::now() + ms; };

  EXPECT_EQ(WriteOutputFile(fifo, big, OutputFile::Limit{in(5000ms), cancel[0]}), ENXIO) << "no reader: at once";
  int idle = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // a reader that never reads
  ASSERT_GE(idle, 0);
  EXPECT_EQ(WriteOutputFile(fifo, big, OutputFile::Limit{in(200ms), cancel[0]}), ETIMEDOUT);
  std::thread canceller([&] {
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(::write(cancel[1], "x", 1), 1);
  });
  EXPECT_EQ(WriteOutputFile(fifo, big, OutputFile::Limit{in(60000ms), cancel[0]}), ECANCELED);
  canceller.join();
  ::close(idle);

  std::string received;
  std::thread reader([&] { received = test::ReadFile(fifo); });
  int written = ENXIO;
  while (written == ENXIO) written = WriteOutputFile(fifo, big, OutputFile::Limit{in(60000ms), -1});
  reader.join();
  EXPECT_EQ(written, 0);
  EXPECT_EQ(received, big);

  std::string file = folder.Path() + "/plain.txt";
  EXPECT_EQ(WriteOutputFile(file, big, OutputFile::Limit{in(5000ms), cancel[0]}), 0) << "a cancel already sent is no matter";
  EXPECT_EQ(test::ReadFile(file), big);
  EXPECT_EQ(namesIn(folder.Path()), (std::vector<std::string>{"fifo", "plain.txt"}));
  ::close(cancel[0]);
  ::close(cancel[1]);
}

// A name that stands for an open descriptor writes through it: a pipe gets
// the bytes, a file is appended to and stays the same file.
TEST(OutputFile, ADescriptorIsWrittenThrough) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EQ(WriteOutputFile("/dev/fd/" + std::to_string(ends[1]), "piped"), 0);
  ::close(ends[1]);
  char buffer[16] = {};
  EXPECT_EQ(::read(ends[0], buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer), "piped");
  ::close(ends[0]);

  test::TempFolder folder;
  std::string path = folder.Write("log.txt", "first ");
  struct stat before {}, after {};
  ::stat(path.c_str(), &before);
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(WriteOutputFile("/proc/self/fd/" + std::to_string(fd), "second"), 0);
  ::close(fd);
  ::stat(path.c_str(), &after);
  EXPECT_EQ(folder.Read("log.txt"), "first second");
  EXPECT_EQ(before.st_ino, after.st_ino);
}

// A name is bytes: one that is not UTF-8 is written exactly as given.
TEST(OutputFile, NamesAreBytes) {
  test::TempFolder folder;
  for (std::string name : {"out\xff.png", "\x83\x65\x83\x58\x83\x67.svg", "\xe6\x8f\x8f.png"}) {
    EXPECT_EQ(WriteOutputFile(folder.Path() + "/" + name, name), 0);
    EXPECT_EQ(folder.Read(name), name);
  }
  EXPECT_EQ(namesIn(folder.Path()).size(), 3u);
}

}  // namespace
}  // namespace pz
