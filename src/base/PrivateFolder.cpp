#include "base/PrivateFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace pz {
namespace {

constexpr std::time_t kHiddenAge = 60;  // seconds a folder may take to get its name

void removeTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

// Gives `from` the name `to` unless `to` exists; false when it does or the
// rename failed.
bool renameNew(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot refuse to replace: look first.
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0 || errno != ENOENT) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

int LockFolder(const std::string& path, LastLink link) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (link == LastLink::refuse ? O_NOFOLLOW : 0));
  if (fd < 0) return -1;
  int taken;
  do taken = ::flock(fd, LOCK_EX | LOCK_NB);
  while (taken != 0 && errno == EINTR);
  if (taken == 0) return fd;
  ::close(fd);
  return -1;
}

// The folder is made under a hidden name, locked, and only then given its
// name, so that no other process ever sees it named and unlocked.
PrivateFolder PrivateFolder::Make(const std::string& base, const std::string& prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string hidden = base + "/." + prefix + "-XXXXXX";
    if (::mkdtemp(hidden.data()) == nullptr) return {};
    int fd = LockFolder(hidden);
    if (fd < 0) {
      ::rmdir(hidden.c_str());
      return {};
    }
    std::string named = base + "/" + prefix + hidden.substr(hidden.size() - 7);
    if (renameNew(hidden, named)) return PrivateFolder(named, fd);
    ::close(fd);
    ::rmdir(hidden.c_str());
  }
  return {};
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
    : path_(std::move(other.path_)), lockFd_(std::exchange(other.lockFd_, -1)) {
  other.path_.clear();
}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
  if (this == &other) return *this;
  Remove();
  path_ = std::exchange(other.path_, std::string());
  lockFd_ = std::exchange(other.lockFd_, -1);
  return *this;
}

// The folder goes while its lock is still held, so no cleaner takes it for
// a stale one half-way.
void PrivateFolder::Remove() {
  if (!path_.empty()) removeTree(path_);
  path_.clear();
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

void RemoveStaleFolders(const std::string& base, const std::string& prefix) {
  DIR* folder = ::opendir(base.c_str());
  if (folder == nullptr) return;
  const std::string named = prefix + "-", hidden = "." + prefix + "-";
  std::time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(folder)) {
    std::string name = entry->d_name;
    bool isHidden = startsWith(name, hidden);
    if (!isHidden && !startsWith(name, named)) continue;
    if (name.size() != (isHidden ? hidden : named).size() + 6) continue;  // the six letters mkdtemp gives
    std::string path = base + "/" + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (isHidden && now - info.st_mtime < kHiddenAge) continue;
    int fd = LockFolder(path);
    if (fd < 0) continue;  // its owner runs
    removeTree(path);
    ::close(fd);
  }
  ::closedir(folder);
}

std::string TemporaryBase() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

}  // namespace pz
