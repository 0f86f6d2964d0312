// Where a window keeps its variable store, and the lock that keeps that place
// its own for as long as the window lives.
#pragma once

#include <string>

#include "base/PrivateFolder.h"

namespace pz {

// The folders that a store outside the application folder may go into.
struct PlaceEnvironment {
  std::string runtimeDir;  // the user's runtime folder; may be empty
  std::string tempDir;     // the temporary folder

  // Reads XDG_RUNTIME_DIR and TMPDIR; the temporary folder defaults to /tmp.
  static PlaceEnvironment FromProcess();
};

// The folder of one window's store, with the store made there, empty. The
// store goes into the application folder when that can be written, else into
// a folder private to the user under the runtime or temporary folder; an
// installed window (its files in ../share/pz) keeps it in the runtime
// folder's "pz". A folder of a window's own is locked while the window
// lives; the unlocked ones that killed windows left are removed. A
// place whose store name is taken by anything but a store left there (a
// link, a FIFO, a folder, a file with other names) is not used: that is
// left as it is, and the window gets a folder of its own. The first window there holds a lock on that
// folder itself (no lock file is ever made); a window that finds the lock
// taken gets a private temporary folder of its own, removed when the place is
// destroyed. A lock of a process that was killed is free again, as the system
// drops it with the process.
class StorePlace {
 public:
  static StorePlace Choose(const std::string& appFolder,
                           const PlaceEnvironment& environment = PlaceEnvironment::FromProcess());

  StorePlace() = default;
  StorePlace(StorePlace&& other) noexcept;
  StorePlace& operator=(StorePlace&& other) noexcept;
  StorePlace(const StorePlace&) = delete;
  StorePlace& operator=(const StorePlace&) = delete;
  ~StorePlace();

  // The folder; empty when no folder at all could be had.
  const std::string& Folder() const { return folder_; }
  // True when this window holds the lock of a shared place.
  bool Locked() const { return lockFd_ >= 0; }
  // True for a temporary folder of this window's own.
  bool Own() const { return own_; }

 private:
  StorePlace(std::string folder, int lockFd, bool own) : folder_(std::move(folder)), lockFd_(lockFd), own_(own) {}
  void release();

  std::string folder_;
  int lockFd_ = -1;
  bool own_ = false;
  PrivateFolder private_;  // a folder of this window's own, locked while it lives
};

}  // namespace pz
