// A small tmpfs of its own for fault tests: a disk that fills up after a few
// kilobytes, or one that takes no writes at all. Mounting needs root; a test
// without it skips the cases that need the disk.
#pragma once

#include <string>
#include <sys/mount.h>

#include "support/TestSupport.h"

namespace pz::test {

class SmallDisk {
 public:
  // A tmpfs of `bytes` mounted on a new folder.
  explicit SmallDisk(std::size_t bytes) : options_("size=" + std::to_string(bytes) + ",mode=0777") {
    mounted_ = ::mount("pz-test", folder_.Path().c_str(), "tmpfs", 0, options_.c_str()) == 0;
  }
  // From now on the disk takes no writes, whoever asks.
  bool MakeReadOnly() {
    return mounted_ && ::mount(nullptr, folder_.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, options_.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(folder_.Path().c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Path() const { return folder_.Path(); }

 private:
  TempFolder folder_;
  std::string options_;
  bool mounted_ = false;
};

}  // namespace pz::test
