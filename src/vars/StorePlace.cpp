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

#include "base/AppFolder.h"
#include "base/PrivateFolder.h"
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

// The folder "pz" of the user's runtime folder, where an installed window
// keeps its store, created when missing; empty when there is no usable
// runtime folder or the folder cannot be had safely.
std::string runtimeFolder(const PlaceEnvironment& environment) {
  if (!writableFolder(environment.runtimeDir)) return {};
  std::string folder = environment.runtimeDir + "/pz";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return privateFolder(folder) ? folder : std::string();
}

// The shared place: for an installed window the runtime folder's "pz",
// else the application folder when it can be written; the user's own
// lasting folder otherwise.
std::string sharedFolder(const std::string& appFolder, const PlaceEnvironment& environment) {
  if (InstalledApplication(appFolder)) {
    std::string runtime = runtimeFolder(environment);
    return runtime.empty() ? userFolder(environment) : runtime;
  }
  return writableFolder(appFolder) ? appFolder : userFolder(environment);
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
  std::string shared = sharedFolder(appFolder, environment);
  if (!shared.empty()) {
    int fd = LockFolder(shared, LastLink::follow);
    if (fd >= 0 && VariableStore(shared).Create()) return StorePlace(shared, fd, false);
    if (fd >= 0) ::close(fd);
  }
  // The folders of windows that were killed go first; this one's own is
  // locked for as long as the window lives.
  RemoveStaleFolders(baseFolder(environment), "pz");
  PrivateFolder own = PrivateFolder::Make(baseFolder(environment), "pz");
  if (own.Path().empty()) return StorePlace();
  VariableStore(own.Path()).Create();
  std::string folder = own.Path();
  StorePlace place(folder, -1, true);
  place.private_ = std::move(own);
  return place;
}

StorePlace::StorePlace(StorePlace&& other) noexcept
    : folder_(std::move(other.folder_)), lockFd_(std::exchange(other.lockFd_, -1)),
      own_(std::exchange(other.own_, false)), private_(std::move(other.private_)) {}

StorePlace& StorePlace::operator=(StorePlace&& other) noexcept {
  if (this == &other) return *this;
  release();
  folder_ = std::move(other.folder_);
  lockFd_ = std::exchange(other.lockFd_, -1);
  own_ = std::exchange(other.own_, false);
  private_ = std::move(other.private_);
  return *this;
}

StorePlace::~StorePlace() { release(); }

// Gives the lock up and removes a folder of this window's own with what is in it.
void StorePlace::release() {
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
  private_.Remove();
  own_ = false;
}

}  // namespace pz
