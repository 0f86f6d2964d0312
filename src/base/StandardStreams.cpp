#include "base/StandardStreams.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pz {

// Descriptors are handed out lowest first, so opening /dev/null while 0, 1
// or 2 is free fills exactly the free one; a higher one is not wanted.
bool OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) return false;
    if (opened != fd) {
      ::close(opened);
      return false;
    }
  }
  return true;
}

}  // namespace pz
