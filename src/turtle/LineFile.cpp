#include "turtle/LineFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pz {
namespace {

constexpr std::size_t kBufferLines = 4096;  // 64 KiB of lines between two writes

// Writes all of `size` bytes; 0 or an errno value.
int writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data += n;
    size -= std::size_t(n);
  }
  return 0;
}

}  // namespace

LineFile::LineFile(std::string path, Surface* next, std::size_t maxLines)
    : path_(std::move(path)), next_(next), maxLines_(maxLines) {
  buffer_.reserve(kBufferLines);
}

LineFile::~LineFile() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(path_.c_str());
}

bool LineFile::Open() {
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd_ < 0 && error_ == 0) error_ = errno;
  return fd_ >= 0;
}

void LineFile::DrawLine(float x1, float y1, float x2, float y2) {
  ++count_;
  if (error_ == 0 && count_ <= maxLines_) {
    buffer_.push_back({x1, y1, x2, y2});
    if (buffer_.size() == kBufferLines) flush();
  }
  if (next_) next_->DrawLine(x1, y1, x2, y2);
}

void LineFile::FillRect(float x1, float y1, float x2, float y2, Rgb colour) {
  if (next_) next_->FillRect(x1, y1, x2, y2, colour);
}

void LineFile::Refresh() {
  if (next_) next_->Refresh();
}

PixelImage LineFile::Snapshot() const { return next_ ? next_->Snapshot() : PixelImage{}; }

// Appends the buffered lines to the file. After a failure the file stops
// growing: what it holds is no longer the whole drawing.
bool LineFile::flush() {
  if (error_ == 0 && fd_ < 0) error_ = EBADF;
  if (error_ == 0) error_ = writeAll(fd_, reinterpret_cast<const char*>(buffer_.data()), buffer_.size() * sizeof(Line));
  buffer_.clear();
  return error_ == 0;
}

int LineFile::ForEach(const LineVisitor& visit) {
  if (!buffer_.empty()) flush();
  if (error_ != 0) return error_;
  if (Overflowed()) return EFBIG;
  std::vector<Line> chunk(kBufferLines);
  for (off_t offset = 0;;) {
    ssize_t n = ::pread(fd_, chunk.data(), chunk.size() * sizeof(Line), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return std::size_t(offset) == count_ * sizeof(Line) ? 0 : EIO;
    // A regular file reads short only at its end: a part of a record there
    // is a file that something else wrote into, never one to wait on.
    if (std::size_t(n) % sizeof(Line) != 0) return EIO;
    std::size_t whole = std::size_t(n) / sizeof(Line);
    for (std::size_t i = 0; i < whole; ++i)
      if (!visit(chunk[i])) return 0;
    offset += off_t(whole * sizeof(Line));
  }
}

}  // namespace pz
