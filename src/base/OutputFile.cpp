#include "base/OutputFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace pz {
namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows in one path

// Where an output's bytes go.
struct Destination {
  enum Kind { create, replace, direct } kind = create;
  std::string folder, name;  // create, replace: the file is folder/name
  std::string path;          // direct: the name to open
  int mode = 0;              // replace: the permission bits the file has
};

bool startsWith(const std::string& text, std::string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The folder part of a path: "." for a bare name, "/" for a name in the root.
std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder with every link resolved; "" with errno set when it does not
// resolve (a missing folder).
std::string canonicalFolder(const std::string& folder) {
  char* resolved = ::realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string out(resolved);
  std::free(resolved);
  return out;
}

// The text of the link at `path`; false with errno set when it cannot be read.
bool linkText(const std::string& path, std::string& text) {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (std::size_t(n) < buffer.size()) {
      text.assign(buffer.data(), std::size_t(n));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Follows `path` link by link to the file the user means. A folder under
// /proc holds descriptors and kernel files, which are written directly, as
// is everything that is not a regular file. Returns 0 or an errno value.
int locate(const std::string& path, Destination& where) {
  if (path.empty()) return ENOENT;
  std::string current = path;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    std::string name = nameOf(current);
    if (name.empty() || name == "." || name == "..") return EISDIR;
    std::string folder = canonicalFolder(folderOf(current));
    if (folder.empty()) return errno;
    std::string full = (folder == "/" ? "" : folder) + "/" + name;
    if (folder == "/proc" || startsWith(folder, "/proc/")) {
      where = {Destination::direct, {}, {}, full, 0};
      return 0;
    }
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      where = {Destination::create, folder, name, {}, 0};
      return 0;
    }
    if (S_ISLNK(st.st_mode)) {
      std::string text;
      if (!linkText(full, text)) return errno;
      current = !text.empty() && text[0] == '/' ? text : folder + "/" + text;
      continue;
    }
    if (!S_ISREG(st.st_mode)) {
      where = {Destination::direct, {}, {}, full, 0};
      return 0;
    }
    // Replacing by rename needs only the folder's permission: a file the
    // user may not write is refused, as writing it in place would be.
    if (::faccessat(AT_FDCWD, full.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    where = {Destination::replace, folder, name, {}, int(st.st_mode & 07777)};
    return 0;
  }
  return ELOOP;
}

// A name for the temporary file that no one else is likely to pick.
std::string temporaryName(std::random_device& random) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = ".pz-";
  for (int i = 0; i < 10; ++i) name.push_back(kLetters[random() % (sizeof kLetters - 1)]);
  return name + ".part";
}

// Makes a rename in `folder` durable; a folder that cannot be synced does not
// undo the rename, so failures here are not reported.
void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void PendingFolders::Add(const std::string& folder) {
  std::lock_guard lock(mutex_);
  folders_.insert(folder);
}

void PendingFolders::SyncAll() {
  std::set<std::string> folders;
  {
    std::lock_guard lock(mutex_);
    folders.swap(folders_);
  }
  for (const std::string& folder : folders) syncFolder(folder);
}

bool WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

std::vector<std::string> PendingFolders::Take() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> folders(folders_.begin(), folders_.end());
  folders_.clear();
  return folders;
}

OutputFile::OutputFile(std::string path, Fifo fifo, PendingFolders* pending)
    : path_(std::move(path)), fifo_(fifo), pending_(pending) {}

OutputFile::OutputFile(std::string path, Limit limit, PendingFolders* pending)
    : path_(std::move(path)), fifo_(Fifo::failWithoutReader), limit_(limit), pending_(pending) {}

OutputFile::~OutputFile() { abandon(); }

bool OutputFile::fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  return false;
}

// Closes the descriptor and removes the temporary file, if any.
void OutputFile::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

bool OutputFile::Open() {
  Destination where;
  if (int error = locate(path_, where); error != 0) return fail(error);
  if (where.kind == Destination::direct) {
    path_ = where.path;
    struct stat st {};
    return openDirect(::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode));
  }
  return openTemporary(where.folder, where.name, where.kind == Destination::replace ? where.mode : -1);
}

// Opens a target that is written in place. A regular file reached through a
// descriptor is appended to, so a shell's `>` and `>>` both keep their sense.
// Not waiting for a FIFO's reader means opening without blocking, then
// writing as usual (blocking) once it is open.
bool OutputFile::openDirect(bool append) {
  bool noWait = fifo_ == Fifo::failWithoutReader;
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : 0) | (noWait ? O_NONBLOCK : 0);
  fd_ = ::open(path_.c_str(), flags);
  if (fd_ < 0) return fail(errno);
  if (noWait && !limit_ && ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK & ~O_CLOEXEC) != 0) return fail(errno);
  return true;
}

// A target that has no room for the next bytes, under a limit: waits for
// room until the deadline or the cancel. False with the reason as the error.
bool OutputFile::waitForRoom() {
  using Clock = std::chrono::steady_clock;
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(limit_->deadline - Clock::now()).count();
    if (left <= 0) return fail(ETIMEDOUT);
    pollfd wait[2] = {{fd_, POLLOUT, 0}, {limit_->cancel, POLLIN, 0}};
    int n = ::poll(wait, limit_->cancel >= 0 ? 2 : 1, int(std::min<long long>(left, INT_MAX)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    if (limit_->cancel >= 0 && wait[1].revents != 0) return fail(ECANCELED);
    if (wait[0].revents != 0) return true;  // room, or an error the next write tells
  }
}

// Makes the temporary file beside the target: O_EXCL so it is ours, mode
// 0666 less the umask unless it takes over the replaced file's mode.
bool OutputFile::openTemporary(const std::string& folder, const std::string& name, int mode) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = (folder == "/" ? "" : folder) + "/" + temporaryName(random);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return fail(errno);
    fd_ = fd;
    temp_ = temp;
    target_ = (folder == "/" ? "" : folder) + "/" + name;
    if (mode >= 0 && ::fchmod(fd_, mode_t(mode)) != 0) {
      fail(errno);
      abandon();
      return false;
    }
    return true;
  }
  return fail(EEXIST);
}

bool OutputFile::Write(std::string_view bytes) {
  if (error_ != 0) return false;
  if (fd_ < 0) return fail(EBADF);
  // A target written in place may be a pipe: a write of at most PIPE_BUF
  // bytes takes all or waits whole, so a signal ends the wait with EINTR
  // rather than with part of a larger write done, after which the rest
  // would wait again.
  const std::size_t piece = temp_.empty() ? std::size_t(PIPE_BUF) : bytes.size();
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), std::min(bytes.size(), piece));
    if (n < 0 && limit_ && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!waitForRoom()) return false;
      continue;
    }
    if (n < 0) return fail(errno);
    if (n == 0) return fail(EIO);
    bytes.remove_prefix(std::size_t(n));
  }
  return true;
}

bool OutputFile::Commit() {
  if (error_ == 0 && fd_ < 0) fail(EBADF);
  // A pipe or a device cannot be synced (EINVAL): what it took is all there is.
  if (error_ == 0 && ::fsync(fd_) != 0 && !(temp_.empty() && (errno == EINVAL || errno == EROFS))) fail(errno);
  if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR) fail(errno);
  fd_ = -1;
  if (error_ == 0 && !temp_.empty() && ::rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
  if (error_ != 0) {
    abandon();
    return false;
  }
  if (!temp_.empty() && pending_ != nullptr) pending_->Add(folderOf(target_));
  else if (!temp_.empty()) syncFolder(folderOf(target_));
  temp_.clear();
  return true;
}

std::string OutputFile::Reason() const { return error_ == 0 ? std::string() : std::string(std::strerror(error_)); }

namespace {

int writeWhole(OutputFile& file, const ByteWriter& writer) {
  if (!file.Open()) return file.Error();
  int error = writer([&file](std::string_view bytes) { return file.Write(bytes); });
  if (file.Error() != 0) return file.Error();  // the real cause beats the writer's
  if (error != 0) return error;
  return file.Commit() ? 0 : file.Error();
}

ByteWriter bytesWriter(std::string_view bytes) {
  return [bytes](const ByteSink& sink) { return sink(bytes) ? 0 : EIO; };
}

}  // namespace

int WriteOutputFile(const std::string& path, const ByteWriter& writer, OutputFile::Fifo fifo,
                    PendingFolders* pending) {
  OutputFile file(path, fifo, pending);
  return writeWhole(file, writer);
}

int WriteOutputFile(const std::string& path, std::string_view bytes, OutputFile::Fifo fifo,
                    PendingFolders* pending) {
  return WriteOutputFile(path, bytesWriter(bytes), fifo, pending);
}

int WriteOutputFile(const std::string& path, const ByteWriter& writer, const OutputFile::Limit& limit,
                    PendingFolders* pending) {
  OutputFile file(path, limit, pending);
  return writeWhole(file, writer);
}

int WriteOutputFile(const std::string& path, std::string_view bytes, const OutputFile::Limit& limit,
                    PendingFolders* pending) {
  return WriteOutputFile(path, bytesWriter(bytes), limit, pending);
}

}  // namespace pz
