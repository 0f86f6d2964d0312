// An output file written safely: the bytes go to a temporary file in the
// target's folder, every write is checked, and only a complete, flushed file
// is renamed over the target, so a failed write leaves the old file as it was.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <string_view>

#include "base/ByteSink.h"

namespace pz {

// The folders in which outputs were put in place whose renames are not yet
// made durable. An output normally syncs its folder as soon as it is
// renamed; a caller that puts many files into one folder (a class's
// pictures) collects the folders here instead and syncs each once, when all
// its files are there. Safe to add to from several threads.
class PendingFolders {
 public:
  void Add(const std::string& folder);
  // Syncs every folder added, once each, and forgets them. A folder that
  // cannot be synced does not undo its renames, so failures are not told.
  void SyncAll();
  // The folders added, which are forgotten here: for another process to
  // sync.
  std::vector<std::string> Take();

 private:
  std::mutex mutex_;
  std::set<std::string> folders_;
};

// One output file under way. Paths are bytes, exactly as the user gave them.
//
// A signal that interrupts a blocked open or write (a FIFO without a reader,
// a pipe whose reader does not read) fails it with EINTR: a process whose
// signal handlers restart calls never sees that, one whose handlers do not
// gets its way out of the wait.
//
// Where it goes: a new file is made with mode 0666 less the umask; a file
// that exists is replaced and keeps its mode; a symbolic link is followed to
// the file it names, which is the one replaced (or made). A target that is
// not a regular file (a pipe, a FIFO, a device such as /dev/full) or that
// stands for an open descriptor (/dev/stdout, /proc/self/fd/N) is written
// directly, its writes checked just the same.
class OutputFile {
 public:
  // Whether opening a FIFO waits for its reader (as a shell's `>` does) or
  // fails at once (ENXIO) when it has none, for a caller that must not block.
  enum class Fifo { wait, failWithoutReader };

  // How long a write may wait for a target written in place that takes its
  // bytes slowly or never (a pipe or FIFO whose reader does not read): until
  // `deadline`, when it fails with ETIMEDOUT, or until the descriptor
  // `cancel` becomes readable, when it fails with ECANCELED. Such a target
  // is opened and written without blocking: a FIFO without a reader fails
  // at once (ENXIO), as with Fifo::failWithoutReader. A regular file is
  // written as always.
  struct Limit {
    std::chrono::steady_clock::time_point deadline;
    int cancel = -1;
  };

  // With `pending`, the folder of a renamed file is added to it rather than
  // synced at once.
  explicit OutputFile(std::string path, Fifo fifo = Fifo::wait, PendingFolders* pending = nullptr);
  OutputFile(std::string path, Limit limit, PendingFolders* pending = nullptr);
  // A write that was not committed is abandoned: its temporary file removed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Finds where the bytes go and opens it. False (with Error() set) when the
  // target cannot be written.
  bool Open();
  // Writes all of `bytes`; false after the first failure.
  bool Write(std::string_view bytes);
  // Flushes the bytes to the disk and puts the file in place. False when any
  // step failed; the target is then as it was (unless written directly).
  bool Commit();

  // 0, or the errno value of the first failure.
  int Error() const { return error_; }
  // The first failure in words ("No space left on device"); "" when none.
  std::string Reason() const;

 private:
  bool fail(int error);
  bool openDirect(bool append);
  bool openTemporary(const std::string& folder, const std::string& name, int mode);
  bool waitForRoom();
  void abandon();

  std::string path_;    // as given
  Fifo fifo_;
  std::optional<Limit> limit_;
  PendingFolders* pending_ = nullptr;
  std::string target_;  // the file the temporary one is renamed over; "" when written directly
  std::string temp_;    // the temporary file; "" when written directly
  int fd_ = -1;
  int error_ = 0;
};

// Writes every byte to the open descriptor `fd`, again after a short write
// or one a signal interrupted; false at the first failure (errno tells it).
bool WriteAll(int fd, std::string_view bytes);

// Writes a whole output at `path` from `writer` (or from `bytes`). Returns 0,
// or the errno value of the first failure, the target left as it was.
int WriteOutputFile(const std::string& path, const ByteWriter& writer, OutputFile::Fifo fifo = OutputFile::Fifo::wait,
                    PendingFolders* pending = nullptr);
int WriteOutputFile(const std::string& path, std::string_view bytes, OutputFile::Fifo fifo = OutputFile::Fifo::wait,
                    PendingFolders* pending = nullptr);
// The same within a limit of waiting.
int WriteOutputFile(const std::string& path, const ByteWriter& writer, const OutputFile::Limit& limit,
                    PendingFolders* pending = nullptr);
int WriteOutputFile(const std::string& path, std::string_view bytes, const OutputFile::Limit& limit,
                    PendingFolders* pending = nullptr);

}  // namespace pz
