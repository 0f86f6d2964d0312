#include "vars/StorePlace.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

#include "vars/VariableStore.h"

namespace pz {
namespace {

// True for an existing folder in which this process may create files.
bool writableFolder(const std::string& folder) {
  struct stat info {};
  if (folder.empty() || ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// The runtime folder when it is usable, else the temporary folder.
std::string baseFolder(const PlaceEnvironment& environment) {
  if (writableFolder(environment.runtimeDir)) return environment.runtimeDir;
  return environment.tempDir.empty() ? std::string("/tmp") : environment.tempDir;
}

// True for a real folder (no link) that belongs to this user alone, so that
// nobody else can put files into it or read them.
bool privateFolder(const std::string& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  return info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// The user's own lasting folder under the runtime or temporary folder,
// created when missing; empty when it cannot be had safely.
std::string userFolder(const PlaceEnvironment& environment) {
  std::string folder = baseFolder(environment) + "/pz-" + std::to_string(::geteuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return privateFolder(folder) ? folder : std::string();
}

// A new folder of this window's own; empty when none could be made.
std::string temporaryFolder(const PlaceEnvironment& environment) {
  std::string pattern = baseFolder(environment) + "/pz.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// Opens `folder` itself and takes the lock on it without waiting, so no
// file of the lock's own is ever left there: the descriptor, or -1 when the
// lock is held elsewhere or the folder cannot be opened.
int takeLock(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  int taken;
  do taken = ::flock(fd, LOCK_EX | LOCK_NB);
  while (taken != 0 && errno == EINTR);
  if (taken == 0) return fd;
  ::close(fd);
  return -1;
}

}  // namespace

PlaceEnvironment PlaceEnvironment::FromProcess() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* temp = std::getenv("TMPDIR");
  return {runtime != nullptr ? runtime : "", temp != nullptr && *temp != '\0' ? temp : "/tmp"};
}

// The shared place when its lock is free and its store can be made the
// program's own there; else a folder of the window's own.
StorePlace StorePlace::Choose(const std::string& appFolder, const PlaceEnvironment& environment) {
  std::string shared = writableFolder(appFolder) ? appFolder : userFolder(environment);
  if (!shared.empty()) {
    int fd = takeLock(shared);
    if (fd >= 0 && VariableStore(shared).Create()) return StorePlace(shared, fd, false);
    if (fd >= 0) ::close(fd);
  }
  std::string own = temporaryFolder(environment);
  if (!own.empty()) VariableStore(own).Create();
  return StorePlace(own, -1, !own.empty());
}

StorePlace::StorePlace(StorePlace&& other) noexcept
    : folder_(std::move(other.folder_)), lockFd_(std::exchange(other.lockFd_, -1)),
      own_(std::exchange(other.own_, false)) {}

StorePlace& StorePlace::operator=(StorePlace&& other) noexcept {
  if (this == &other) return *this;
  release();
  folder_ = std::move(other.folder_);
  lockFd_ = std::exchange(other.lockFd_, -1);
  own_ = std::exchange(other.own_, false);
  return *this;
}

StorePlace::~StorePlace() { release(); }

// Gives the lock up and removes a folder of this window's own with what is in it.
void StorePlace::release() {
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
  if (own_) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  own_ = false;
}

}  // namespace pz
