// The variable store: a real file that every declaration, lookup and change
// opens, reads or writes, and closes again. None of its contents is kept
// between two operations, so the file is at every moment the whole truth;
// only what a few value texts read as is remembered, as a text always reads
// as the same number.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include <sys/stat.h>
#include <sys/types.h>

#include "base/Key.h"
#include "vars/StoreFormat.h"

namespace pz {

// Where a variable's value stands in the store, as a change needs it.
struct Slot {
  std::size_t position = 0;  // 1-based position of the value's opening quote
  std::string oldText;       // the nine characters there
};

// The file a store made: its device and inode.
struct FileIdentity {
  bool known = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// The identity of the file `info` describes.
FileIdentity IdentityOf(const struct stat& info);
// True when `info` describes the regular file `own`.
bool IsOwn(const struct stat& info, const FileIdentity& own);

// The check the store makes before it writes, through fstat: true when `fd`
// is a regular file with no second name and, unless `own` is null, the file
// `own`; its size in `size`. The store uses it where the system has no statx;
// elsewhere it is held against statx.
bool PlainOwnFile(int fd, const FileIdentity* own, off_t& size);

// The first records of a store, as VariableStore::ReadHead read them, and
// whether more follow. The records' texts point into bytes the head holds,
// which stay where they are when the head is moved; a head is not copied.
class StoreHead {
 public:
  StoreHead() = default;
  StoreHead(StoreHead&&) = default;
  StoreHead& operator=(StoreHead&&) = default;
  StoreHead(const StoreHead&) = delete;
  StoreHead& operator=(const StoreHead&) = delete;

  const std::vector<StoreRecord>& Records() const { return records_; }
  // True when the records asked for were all read and bytes follow them.
  bool More() const { return more_; }

 private:
  friend class VariableStore;
  std::vector<char> bytes_;
  std::vector<StoreRecord> records_;
  bool more_ = false;
};

class VariableStore {
 public:
  static constexpr std::string_view kFileName = "PzTemp.txt";
  // The largest store that is read: 1 GiB. A larger one is "fumei".
  static constexpr std::size_t kMaxBytes = std::size_t(1) << 30;

  // The store `fileName` inside `folder`. The folder is opened once and held,
  // so each operation opens the file by its bare name.
  explicit VariableStore(std::string folder, std::string fileName = std::string(kFileName));
  ~VariableStore();
  VariableStore(const VariableStore&) = delete;
  VariableStore& operator=(const VariableStore&) = delete;

  const std::string& Folder() const { return folder_; }
  std::string Path() const;

  // Creates the store empty as the program's own file, remembering its
  // device and inode: a store left under the name is unlinked first. False
  // on failure, and when anything but such a store has the name (a link, a
  // FIFO, a folder, a file that has other names, or, once this store has
  // made one, any file but that one), which is then left as it is.
  bool Create();
  // Deletes the store while its name still names the file Create made
  // (never anything put in its place); a store that is missing is no failure.
  void Remove();
  // Remove, then Create, as a run starts. False on failure.
  bool Reset() { Remove(); return Create(); }

  // The value of the variable `name`: none, nodim or fumei.
  Key Hensu(std::string_view name, float& value);
  // The slot of the variable `name`: none, nodim or fumei.
  Key FindSlot(std::string_view name, Slot& slot);
  // Writes `value` (a text holding a number) into `slot`, with two decimals
  // and blanks in front: none, overflow (it does not fit nine characters, or
  // is no finite number) or fumei. Nothing is written on failure.
  Key WriteSlot(const Slot& slot, std::string_view value);
  // WriteSlot of the number that such a text reads as.
  Key WriteSlot(const Slot& slot, double number);

  // Whether any item of the store, name or value, equals `text`: none (not
  // there), dimsamename (there) or fumei.
  Key Contains(std::string_view text);
  // Appends a record for `name` with the declaration value: none or fumei.
  // A failed write leaves the store as it was.
  Key Append(std::string_view name);

  // The whole store as it stands, for callers that show it.
  std::string Contents();

  // Every record, for ReadHead.
  static constexpr std::size_t kAllRecords = std::size_t(-1);
  // The first `count` records of the store as it stands, for a host that
  // shows them: opened as every operation opens it (no link followed, never
  // waiting), read only when it is a regular file with one name, and only as
  // far as those records reach (never past kMaxBytes). The records end at
  // the first that is not well formed; none when the store cannot be read.
  // It leaves the store's own reading as it was: BytesRead() does not grow.
  StoreHead ReadHead(std::size_t count) const;

  // The bytes read from the store so far: what its operations cost, for a
  // host that shares its time with others.
  std::uint64_t BytesRead() const { return bytesRead_; }

 private:
  // Every operation opens the store by its name without following a link or
  // waiting on it, and is "fumei" on anything but a regular file (a FIFO or
  // a folder put in its place). A write first sees that the file has this
  // one name and is the file Create made (one statx), so the program never
  // writes into a file that is not its own; a read of a store that outgrows
  // the buffer sees that it is a file with one name. A lookup is not checked
  // further: a stat per lookup costs it a fifth to a third of its time, and
  // a read harms no file.
  bool readAll();  // into buffer_; false when the store cannot be read
  StoreHead readHead(std::size_t count) const;
  bool roomFor(std::uint64_t size);
  std::string_view data() const { return {buffer_.data(), used_}; }
  Key findRecord(std::string_view name, StoreRecord& record);
  // The number a value slot's nine characters read as; false beyond the
  // single range. Fast path of ToSingle(NumVal(slot)), its plain version:
  // texts met lately are remembered, as reading a text always gives the same
  // number and the text just written is the one read next.
  bool valueOf(std::string_view slot, float& value);
  void rememberValue(std::string_view slot, float value);

  std::string folder_;
  std::string fileName_;
  int folderFd_ = -1;
  FileIdentity own_;  // the file Create made
  std::string buffer_;
  std::size_t used_ = 0;
  std::uint64_t bytesRead_ = 0;
  static_assert(kValueWidth == 9, "a value text is one word and one byte");
  struct KnownValue {
    std::uint64_t head = 0;  // the first eight characters
    char last = 0;           // and the ninth
    float value = 0;
    bool used = false;
  };
  std::array<KnownValue, 4> known_{};
  std::size_t nextKnown_ = 0;
};

}  // namespace pz
