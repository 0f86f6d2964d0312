// A program file as the program window edits it: its text, and how its bytes
// were written (encoding, line ends), so that a save writes the text back in
// the same form. Names are bytes, as a run opens them.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/OutputFile.h"

namespace pz {

// How a program file's characters are written. The run reads a file that is
// not valid UTF-8 as Shift_JIS (CP932); the window does the same.
enum class TextEncoding { utf8, utf8Bom, shiftJis };

// A line end as it stands in the file; the run reads all three.
enum class LineEnd : std::uint8_t { lf, crlf, cr };

// The bytes of a line end.
const char* LineEndBytes(LineEnd end);

// The largest file the window edits; a larger one is shown read-only.
inline constexpr std::uintmax_t kEditableBytes = std::uintmax_t(2) << 20;
// The longest line (in characters) the window edits; a file with a longer
// one is shown read-only, its long lines cut: an editor takes seconds to lay
// out a line of millions of characters.
inline constexpr qsizetype kEditableLineChars = 10'000;

// What a program file's name led to when the window last read or wrote it:
// whether the name itself is a link, and the device, inode, size and
// modification time of the file it names. Another program's write, a file
// renamed or linked in its place, or a link that appeared all change it.
struct DiskStamp {
  bool exists = false;
  bool link = false;
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0, seconds = 0, nanoseconds = 0;
  bool operator==(const DiskStamp&) const = default;
};

// The stamp of what `path` names now.
DiskStamp StampOf(const std::string& path);

struct LoadedProgram {
  enum class State { file, missing, unreadable };
  State state = State::missing;  // missing: a new, empty file
  QString problem;               // why an unreadable file could not be read
  // A file with a BOM that is no valid UTF-8 after it is read as Shift_JIS,
  // as the run reads it.
  TextEncoding encoding = TextEncoding::utf8;
  // True when the text written back in Shift_JIS gives exactly the bytes
  // read: false when the file holds a byte that is no character, or one of
  // CP932's duplicate codes, which only one code of its character comes
  // back as.
  bool exactInShiftJis = true;
  // True when the file holds bytes that are no character in UTF-8 nor in
  // Shift_JIS: the text shows each as U+FFFD.
  bool unreadableBytes = false;
  QString text;               // its lines joined by "\n"
  std::vector<LineEnd> ends;  // the end of each line but the last
  LineEnd usualEnd = LineEnd::lf;  // the most frequent end; LF when none
  std::string bytes;               // the bytes read
  DiskStamp stamp;                 // the file they were read from, as it was
  bool readOnly = false;  // too large to edit: kEditableBytes, kEditableLineChars
  bool shortened = false;  // only the beginning, or long lines cut, is shown
};

// Reads `path`. A missing file is an empty new one; a folder, a device or a
// file that cannot be read is `unreadable`, with the reason.
LoadedProgram LoadProgramFile(const std::string& path);

// Reads the whole regular file open at `fd` (at most a run's largest
// program) into `bytes`; false with errno set when it cannot (EFBIG past the
// size).
bool ReadProgramBytes(int fd, std::string& bytes);

// The text split into lines at LF, CR LF and CR, as the run reads it: each
// line's end and the most frequent one.
void SplitLines(const QString& text, LoadedProgram& into);

// The bytes of `text` (its line ends already in it) in `encoding`; nothing
// when Shift_JIS bytes would not read back as exactly this text (a
// character without a code, or one written with another one's code).
std::optional<std::string> EncodeProgramText(const QString& text, TextEncoding encoding);

// Writes `bytes` as the file `path` as every output is written: through a
// temporary file in the same folder that is checked, flushed and renamed
// over it, so that a failure leaves the old file as it was; a link is
// followed to the file it names, which keeps its permissions. Refuses what
// is no regular file, a file the user may not write, and one that nobody
// may write (a read-only example), even for the superuser. With a `limit`,
// what is no regular file by the time it is opened (a FIFO put in its
// place) waits no longer than it allows. The reason of a failure, or
// nothing.
std::optional<QString> WriteProgramFile(const std::string& path, const std::string& bytes,
                                        const std::optional<OutputFile::Limit>& limit = std::nullopt);

}  // namespace pz
