// A folder of one process's own, under a base folder such as TMPDIR, that
// is removed with its contents when the process ends, and cleaned up by the
// next process of its kind when the process was killed before it could.
//
// Invariant: a folder named PREFIX-XXXXXX under the base is locked (flock on
// the folder itself) by its owner for as long as the owner runs; the name is
// given only once the lock is held, so an unlocked PREFIX-XXXXXX is always
// one whose owner is gone. Folders PREFIX.XXXXXX, which earlier versions made
// without a lock, are never taken for stale: their owner may still run. The system drops the lock with the process,
// whatever ended it (SIGKILL, the OOM killer).
#pragma once

#include <string>

namespace pz {

class PrivateFolder {
 public:
  // A new folder `base`/`prefix`-XXXXXX (mode 0700), locked; Path() is
  // empty when none could be made.
  static PrivateFolder Make(const std::string& base, const std::string& prefix);

  PrivateFolder() = default;
  PrivateFolder(PrivateFolder&& other) noexcept;
  PrivateFolder& operator=(PrivateFolder&& other) noexcept;
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  // Removes the folder with everything in it.
  ~PrivateFolder() { Remove(); }

  const std::string& Path() const { return path_; }
  // Removes the folder now, with everything in it, and gives up its lock.
  void Remove();

 private:
  PrivateFolder(std::string path, int lockFd) : path_(std::move(path)), lockFd_(lockFd) {}

  std::string path_;
  int lockFd_ = -1;
};

// Opens the folder `path` itself and takes its lock without waiting, so that
// no file of the lock's own is ever left there: the descriptor, or -1 when
// the lock is held elsewhere or the folder cannot be opened. A link as the
// last part of `path` is refused unless `link` says to follow it.
enum class LastLink { refuse, follow };
int LockFolder(const std::string& path, LastLink link = LastLink::refuse);

// Removes every folder `base`/`prefix`-XXXXXX of this user whose lock no process
// holds: the folders of processes that were killed. A folder still being
// made (its hidden name) is removed only once it is a minute old.
void RemoveStaleFolders(const std::string& base, const std::string& prefix);

// The temporary folder: TMPDIR when set and not empty, else /tmp.
std::string TemporaryBase();

}  // namespace pz
