/*
 * Collects characters in a fixed buffer and hands them to write when it fills or is flushed. Both
 * overflow and sync go through drain, and its first failure makes all later ones fail too.
 */
#include "cli/FdStream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace pz {

FdStreamBuf::FdStreamBuf(int fd) : fd_(fd), piece_(kBufferBytes) {
  struct stat info {};
  if (::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode)) piece_ = PIPE_BUF;
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool FdStreamBuf::drain() {
  const char* at = pbase();
  while (!failed_ && at < pptr()) {
    ssize_t n = ::write(fd_, at, std::min(std::size_t(pptr() - at), piece_));
    if (n > 0) {
      at += n;
      continue;
    }
    if (n == 0) errno = EIO;
    failed_ = true;
  }
  // Emptied after a failure as well: the unsent bytes are dropped, and failed_ keeps later calls
  // from writing.
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return !failed_;
}

FdStreamBuf::int_type FdStreamBuf::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int FdStreamBuf::sync() { return drain() ? 0 : -1; }

}  // namespace pz
