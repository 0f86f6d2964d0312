// An output stream on a file descriptor whose blocked write a signal ends:
// standard output and standard error of pz-run, which may be a pipe whose
// reader never reads.
#pragma once

#include <array>
#include <ostream>
#include <streambuf>

namespace pz {

// Writes through to `fd` in pieces of its buffer. A write that a signal
// interrupts (EINTR, seen as the signal handlers do not restart calls)
// fails the stream and leaves errno EINTR, as does any other failure its
// errno; the library's own file streams would retry it and block on. To a
// pipe, a socket or a device, each write is at most PIPE_BUF bytes, which a
// pipe takes whole or not at all: a signal then ends the wait, never a part
// of a larger write after which the rest would wait again.
class FdStreamBuf : public std::streambuf {
 public:
  explicit FdStreamBuf(int fd);
  ~FdStreamBuf() override { sync(); }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  static constexpr std::size_t kBufferBytes = 64 * 1024;

  bool drain();

  int fd_;
  std::size_t piece_;  // the most one write is given
  bool failed_ = false;
  std::array<char, kBufferBytes> buffer_{};
};

// An ostream over its own FdStreamBuf.
class FdOstream : public std::ostream {
 public:
  explicit FdOstream(int fd) : std::ostream(nullptr), buf_(fd) { rdbuf(&buf_); }

 private:
  FdStreamBuf buf_;
};

}  // namespace pz
