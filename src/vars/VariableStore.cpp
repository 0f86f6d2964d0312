#include "vars/VariableStore.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#if defined(STATX_TYPE) || defined(__linux__)
#include <sys/sysmacros.h>  // makedev, for statx's device numbers
#endif
#include <unistd.h>

#include "base/Bytes.h"
#include "base/FastPaths.h"
#include "base/NumberReading.h"
#include "base/NumberWriting.h"
#include "base/TwoDecimals.h"
#include "base/WithinMemory.h"
#include "vars/StoreFormat.h"

namespace pz {
namespace {

// A file descriptor closed on every way out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { if (fd_ >= 0) ::close(fd_); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Opens the store `name` in `folder` for `access`, never through a link and
// never waiting (a FIFO put in its place opens at once or not at all).
Fd openStore(int folder, const std::string& name, int access) {
  return Fd(::openat(folder, name.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
}

// True when `fd` is a regular file with one name and, unless `own` is null,
// the identity `own`: the file the program made, not one renamed or linked
// in its place; its size in `size`. It asks for no times: once a file's
// times have been read, the system stamps the next write with a finer time,
// which makes every change dearer. Where the system has no statx (WASI),
// fstat tells the same facts.
bool ownFile(int fd, const FileIdentity* own, off_t& size) {
#if defined(STATX_TYPE)
  struct statx info {};
  constexpr unsigned kWanted = STATX_TYPE | STATX_NLINK | STATX_SIZE | STATX_INO;
  if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, kWanted, &info) != 0) return false;
  if ((info.stx_mask & kWanted) != kWanted || !S_ISREG(info.stx_mode) || info.stx_nlink != 1) return false;
  if (own != nullptr &&
      (!own->known || info.stx_ino != own->inode || makedev(info.stx_dev_major, info.stx_dev_minor) != own->device))
    return false;
  size = off_t(info.stx_size);
  return true;
#else
  return PlainOwnFile(fd, own, size);
#endif
}

bool writeAllAt(int fd, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(std::size_t(n));
    at += n;
  }
  return true;
}

}  // namespace

FileIdentity IdentityOf(const struct stat& info) {
  return {true, std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)};
}

bool IsOwn(const struct stat& info, const FileIdentity& own) {
  return own.known && std::uint64_t(info.st_dev) == own.device && std::uint64_t(info.st_ino) == own.inode &&
         S_ISREG(info.st_mode);
}

bool PlainOwnFile(int fd, const FileIdentity* own, off_t& size) {
  struct stat info {};
  // A file system in memory may count no names at all (0): only a second
  // name, a file that is someone else's too, is refused.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink > 1) return false;
  if (own != nullptr && !IsOwn(info, *own)) return false;
  size = info.st_size;
  return true;
}

VariableStore::VariableStore(std::string folder, std::string fileName)
    : folder_(std::move(folder)), fileName_(std::move(fileName)) {
  folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  buffer_.resize(4096);
}

VariableStore::~VariableStore() {
  if (folderFd_ >= 0) ::close(folderFd_);
}

std::string VariableStore::Path() const { return folder_ + "/" + fileName_; }

// A store left under the name (a regular file with that one name) is
// unlinked, never opened, so whatever it pointed at stays as it is; then a
// new file is made that cannot be anything but the program's own, and its
// identity is remembered. Once this store has made a file, only that file
// counts as a store left there: another one put in its place stays.
bool VariableStore::Create() {
  struct stat info {};
  if (::fstatat(folderFd_, fileName_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1) return false;
    if (own_.known && !IsOwn(info, own_)) return false;
    if (::unlinkat(folderFd_, fileName_.c_str(), 0) != 0 && errno != ENOENT) return false;
  } else if (errno != ENOENT) {
    return false;
  }
  Fd fd(::openat(folderFd_, fileName_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.ok() || ::fstat(fd.get(), &info) != 0) return false;
  own_ = IdentityOf(info);
  return true;
}

// The name is removed only while it names the file this store made: a file
// renamed or linked in its place is someone else's and stays.
void VariableStore::Remove() {
  struct stat info {};
  if (::fstatat(folderFd_, fileName_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && IsOwn(info, own_))
    ::unlinkat(folderFd_, fileName_.c_str(), 0);
}

// Reads the whole store with one read in the common case; the buffer keeps
// its size from one operation to the next and grows when the store does.
// Reading at an offset fails on anything but a file (a FIFO or a folder put
// in the store's place); what a store is that outgrows the buffer is looked
// at before it is read on, so one too large is never read at all.
bool VariableStore::readAll() {
  Fd fd = openStore(folderFd_, fileName_, O_RDONLY);
  if (!fd.ok()) return false;
  std::size_t used = 0;
  for (;;) {
    ssize_t n = ::pread(fd.get(), buffer_.data() + used, buffer_.size() - used, off_t(used));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    used += std::size_t(n);
    if (n == 0 || used < buffer_.size()) break;  // a short read of a regular file: its end
    off_t size = 0;
    if (!ownFile(fd.get(), nullptr, size) || !roomFor(std::max<std::uint64_t>(std::uint64_t(size), used))) return false;
  }
  used_ = used;
  bytesRead_ += used;
  return true;
}

// Makes the buffer longer than `size` bytes, doubling it as it grows: false
// for a store over kMaxBytes, or when no memory is left for it, so that
// either is a store that cannot be read, never the end of the program.
bool VariableStore::roomFor(std::uint64_t size) {
  if (size < buffer_.size()) return true;
  if (size > kMaxBytes) return false;
  std::size_t length = buffer_.size();
  while (length <= size) length *= 2;
  return WithinMemory([&] {
    buffer_.resize(std::min<std::size_t>(length, kMaxBytes + 1));
    return true;
  }, [] { return false; });
}

// Reads the store and finds the record whose name, never its value, equals
// `name`: none, nodim or fumei (the store is missing, or plainly not in its
// format: it must start with a record and end with a line end).
Key VariableStore::findRecord(std::string_view name, StoreRecord& record) {
  if (!readAll()) return Key::fumei;
  std::string_view d = data();
  if (!d.empty() && (d.front() != '"' || d.substr(d.size() - std::min<std::size_t>(d.size(), 2)) != "\r\n"))
    return Key::fumei;
  std::size_t pos = FindRecord(d, name);
  if (pos == std::string_view::npos) return Key::nodim;
  return ParseNamedRecord(d, pos, name, record) ? Key::none : Key::fumei;
}

bool VariableStore::valueOf(std::string_view slot, float& value) {
  if constexpr (IsPlain(FastPath::valueCache)) return ToSingle(NumVal(slot), value);
  if (slot.size() == kValueWidth) {
    std::uint64_t head = LoadWord(slot.data());
    for (const KnownValue& k : known_) {
      if (k.used && k.head == head && k.last == slot[8]) {
        value = k.value;
        return true;
      }
    }
  }
  if (!ToSingle(NumVal(slot), value)) return false;
  rememberValue(slot, value);
  return true;
}

void VariableStore::rememberValue(std::string_view slot, float value) {
  if (slot.size() != kValueWidth) return;
  KnownValue& k = known_[nextKnown_];
  nextKnown_ = (nextKnown_ + 1) % known_.size();
  k.head = LoadWord(slot.data());
  k.last = slot[8];
  k.value = value;
  k.used = true;
}

Key VariableStore::Hensu(std::string_view name, float& value) {
  StoreRecord record;
  Key key = findRecord(name, record);
  if (key != Key::none) return key;
  return valueOf(record.value, value) ? Key::none : Key::fumei;
}

Key VariableStore::FindSlot(std::string_view name, Slot& slot) {
  StoreRecord record;
  Key key = findRecord(name, record);
  if (key != Key::none) return key;
  slot.position = record.slot;
  slot.oldText.assign(record.value);
  return Key::none;
}

Key VariableStore::WriteSlot(const Slot& slot, std::string_view value) { return WriteSlot(slot, NumVal(value)); }

Key VariableStore::WriteSlot(const Slot& slot, double number) {
  if (!std::isfinite(number)) return Key::overflow;
  NumberText text;
  double read = FormatNumRead(number, kDoubleDigits, text);
  std::size_t width = slot.oldText.size();
  if (text.size > width || width > kValueWidth) return Key::overflow;
  char item[kValueWidth + 4];  // the quotes around the slot and the line end
  std::size_t blanks = width - text.size;
  item[0] = '"';
  std::memset(item + 1, ' ', blanks);
  std::memcpy(item + 1 + blanks, text.View().data(), text.size);
  std::memcpy(item + 1 + width, "\"\r\n", 3);
  std::string_view bytes(item, width + 4);
  off_t size = 0;
  Fd fd = openStore(folderFd_, fileName_, O_WRONLY);
  if (!fd.ok() || !ownFile(fd.get(), &own_, size) || std::uint64_t(size) > kMaxBytes) return Key::fumei;
  if (slot.position - 1 + bytes.size() > std::uint64_t(size)) return Key::fumei;  // not where the slot was found
  if (!writeAllAt(fd.get(), bytes, off_t(slot.position - 1))) return Key::fumei;
  float value = 0;
  if (ToSingle(read, value)) rememberValue(bytes.substr(1, width), value);
  return Key::none;
}

Key VariableStore::Contains(std::string_view text) {
  StoreRecord record;
  if (text.size() != kValueWidth) {  // it cannot equal a value: names will do
    Key key = findRecord(text, record);
    return key == Key::none ? Key::dimsamename : key == Key::nodim ? Key::none : key;
  }
  if (!readAll()) return Key::fumei;
  std::string_view d = data();
  for (std::size_t pos = 0; pos < d.size();) {
    if (!ParseRecord(d, pos, record)) return Key::fumei;
    if (record.name == text || record.value == text) return Key::dimsamename;
  }
  return Key::none;
}

Key VariableStore::Append(std::string_view name) {
  off_t size = 0;
  Fd fd = openStore(folderFd_, fileName_, O_WRONLY | O_APPEND);
  if (!fd.ok() || !ownFile(fd.get(), &own_, size) || std::uint64_t(size) > kMaxBytes) return Key::fumei;
  std::string record;
  if (!WithinMemory([&] { record = MakeRecord(name); return true; }, [] { return false; })) return Key::fumei;
  std::string_view rest = record;
  while (!rest.empty()) {
    ssize_t n = ::write(fd.get(), rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int taken = ::ftruncate(fd.get(), size);  // take back a partial record
      (void)taken;
      return Key::fumei;
    }
    rest.remove_prefix(std::size_t(n));
  }
  return Key::none;
}

std::string VariableStore::Contents() {
  return readAll() ? std::string(data()) : std::string();
}

namespace {

// Reads `fd` from the end of `bytes` until it holds `want` bytes or the file
// ends (or cannot be read further).
void readUpTo(int fd, std::vector<char>& bytes, std::size_t want) {
  std::size_t got = bytes.size();
  bytes.resize(want);
  while (got < want) {
    ssize_t n = ::pread(fd, bytes.data() + got, want - got, off_t(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  bytes.resize(got);
}

}  // namespace

// The bytes are read in growing pieces, from a first guess of what the
// records take: a large store with long names costs only what is asked for.
// Only a piece that ends inside a record is read on.
// A store too large for the memory left is one that cannot be read.
StoreHead VariableStore::ReadHead(std::size_t count) const {
  return WithinMemory([&] { return readHead(count); }, [] { return StoreHead{}; });
}

StoreHead VariableStore::readHead(std::size_t count) const {
  StoreHead head;
  Fd fd = openStore(folderFd_, fileName_, O_RDONLY);
  off_t size = 0;
  if (!fd.ok() || !ownFile(fd.get(), nullptr, size)) return head;
  std::size_t end = std::min<std::uint64_t>(std::uint64_t(size), kMaxBytes);
  constexpr std::size_t kGuess = 32;  // bytes a record takes, mostly
  std::size_t limit = count < kMaxBytes / kGuess ? count * kGuess + 1 : kMaxBytes + 1;
  for (;;) {
    readUpTo(fd.get(), head.bytes_, std::min(end, limit));
    std::string_view bytes(head.bytes_.data(), head.bytes_.size());
    std::size_t pos = ParseRecords(bytes, count, head.records_);
    bool cut = bytes.size() == limit && bytes.find("\r\n", pos) == std::string_view::npos;
    if (head.records_.size() == count || !cut) {
      head.more_ = head.records_.size() == count && pos < bytes.size();
      return head;
    }
    limit = limit < kMaxBytes / 4 ? limit * 4 : kMaxBytes + 1;
  }
}

}  // namespace pz
