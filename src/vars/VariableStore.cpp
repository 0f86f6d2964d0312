#include "vars/VariableStore.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Bytes.h"
#include "base/NumberReading.h"
#include "base/NumberWriting.h"
#include "base/TwoDecimals.h"
#include "vars/StoreFormat.h"

namespace pz {
namespace {

// A file descriptor closed on every way out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { if (fd_ >= 0) ::close(fd_); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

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

VariableStore::VariableStore(std::string folder, std::string fileName)
    : folder_(std::move(folder)), fileName_(std::move(fileName)) {
  folderFd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  buffer_.resize(4096);
}

VariableStore::~VariableStore() {
  if (folderFd_ >= 0) ::close(folderFd_);
}

std::string VariableStore::Path() const { return folder_ + "/" + fileName_; }

bool VariableStore::Create() {
  Fd fd(::openat(folderFd_, fileName_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  return fd.ok();
}

void VariableStore::Remove() { ::unlinkat(folderFd_, fileName_.c_str(), 0); }

// Reads the whole store with one read in the common case; the buffer keeps
// its size from one operation to the next and grows when the store does.
bool VariableStore::readAll() {
  Fd fd(::openat(folderFd_, fileName_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) return false;
  std::size_t used = 0;
  for (;;) {
    if (used == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    ssize_t n = ::read(fd.get(), buffer_.data() + used, buffer_.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    used += std::size_t(n);
    if (used < buffer_.size()) break;  // a short read of a regular file: its end
  }
  used_ = used;
  bytesRead_ += used;
  return true;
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
  Fd fd(::openat(folderFd_, fileName_.c_str(), O_WRONLY | O_CLOEXEC));
  if (!fd.ok()) return Key::fumei;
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
  Fd fd(::openat(folderFd_, fileName_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
  if (!fd.ok()) return Key::fumei;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return Key::fumei;
  std::string record = MakeRecord(name);
  std::string_view rest = record;
  while (!rest.empty()) {
    ssize_t n = ::write(fd.get(), rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int taken = ::ftruncate(fd.get(), st.st_size);  // take back a partial record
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

}  // namespace pz
