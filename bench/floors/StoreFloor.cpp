// floor-store VARIABLES ITERATIONS: the system calls that the variable store
// makes for one turn of the counting loop, with no interpretation around
// them. The store "PzTemp.txt" lies in a fresh temporary folder, as pz-run's
// does, and holds VARIABLES records named v1, v2, ... and then the record of
// n. Each turn makes three lookups (openat read-only on the held folder, not
// following a link and not waiting, one pread of the whole store into a
// reused buffer, close) and one change (openat write-only the same way, one
// statx of its type, links and size to see that it is the store itself, one
// pwrite of the 13 bytes at n's slot, close). It prints nothing; bench/run
// times it from outside, against ITERATIONS 0.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kStoreName = "PzTemp.txt";

// A whole number of 0 or more read from `text`, or -1 when it is not one.
long countOf(std::string_view text) {
  long value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= 0 ? value : -1;
}

// A new private folder under TMPDIR or /tmp, named like pz-run's; empty on failure.
std::string makeFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pz-floor.XXXXXX";
  return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// One record of the store in its file format: "name","000000.00" CR LF.
std::string record(std::string_view name) {
  return "\"" + std::string(name) + "\",\"000000.00\"\r\n";
}

// The store as pz-run leaves it after «dim v1» ... «dim vN» and «dim n».
std::string storeBytes(long variables) {
  std::string bytes;
  for (long i = 1; i <= variables; ++i) bytes += record("v" + std::to_string(i));
  return bytes + record("n");
}

// Writes the whole store in one go; false on failure.
bool writeStore(int folder, const std::string& bytes) {
  int fd = ::openat(folder, kStoreName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  return ::close(fd) == 0 && ok;
}

// The store's opening flags: no link followed, no wait on a FIFO.
constexpr int kOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;

// One lookup: open, one read of the whole store from its start, close.
// False on failure.
bool lookup(int folder, std::vector<char>& buffer) {
  int fd = ::openat(folder, kStoreName, O_RDONLY | kOpenFlags);
  if (fd < 0) return false;
  bool ok = ::pread(fd, buffer.data(), buffer.size(), 0) > 0;
  return ::close(fd) == 0 && ok;
}

// True when `fd` is a regular file with one name, as the store checks
// before it writes.
bool ownFile(int fd) {
  struct statx info {};
  constexpr unsigned wanted = STATX_TYPE | STATX_NLINK | STATX_SIZE;
  return ::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, wanted, &info) == 0 && S_ISREG(info.stx_mode) &&
         info.stx_nlink == 1;
}

// One change: open for writing, the check, the 13 bytes at the slot, close.
bool change(int folder, std::string_view item, off_t at) {
  int fd = ::openat(folder, kStoreName, O_WRONLY | kOpenFlags);
  if (fd < 0) return false;
  bool ok = ownFile(fd) && ::pwrite(fd, item.data(), item.size(), at) == ssize_t(item.size());
  return ::close(fd) == 0 && ok;
}

// The turns of the loop on a store already written: three lookups, one change.
bool turns(int folder, long iterations, std::size_t storeSize, off_t slot) {
  std::size_t size = 4096;  // grown as pz-run grows its buffer: doubled past the store
  while (size <= storeSize) size *= 2;
  std::vector<char> buffer(size);
  constexpr std::string_view item = "\"     1.00\"\r\n";
  for (long i = 0; i < iterations; ++i) {
    for (int k = 0; k < 3; ++k)
      if (!lookup(folder, buffer)) return false;
    if (!change(folder, item, slot)) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long variables = argc == 3 ? countOf(argv[1]) : -1;
  long iterations = argc == 3 ? countOf(argv[2]) : -1;
  if (variables < 0 || iterations < 0) {
    std::fprintf(stderr, "usage: floor-store VARIABLES ITERATIONS\n");
    return 2;
  }
  std::string path = makeFolder();
  if (path.empty()) return std::perror("floor-store: temporary folder"), 1;
  int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string bytes = storeBytes(variables);
  off_t slot = off_t(bytes.size() - record("n").size() + 4);  // n's value item, from 0
  bool ok = folder >= 0 && writeStore(folder, bytes) && turns(folder, iterations, bytes.size(), slot);
  if (!ok) std::perror("floor-store");
  if (folder >= 0) ::close(folder);
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  return ok ? 0 : 1;
}
