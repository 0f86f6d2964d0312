// A program file, loaded once when a run starts, and reading it item by item.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pz {

// Position of the next read inside a text: byte offset and the line (from 1)
// on which that byte stands.
struct Cursor {
  std::size_t pos = 0;
  std::size_t line = 1;
};

// Reads the next item of `text` at `at` and moves `at` past its delimiter (a
// comma or a line end: LF, CR LF or CR). Blanks and tabs around an unquoted
// item are dropped. An item that begins with a double quote runs to the next
// quote or to the end of its line, loses its quotes, and may hold commas; what
// stands between its closing quote and the delimiter is dropped. Returns no
// item when no byte is left to read. The item points into `text`.
std::optional<std::string_view> ReadItem(std::string_view text, Cursor& at);

// Text of a program file as the interpreter sees it: UTF-8 without a byte
// order mark. A file that is not valid UTF-8 is read as Shift_JIS (CP932),
// with U+FFFD for bytes that are not valid there either.
std::string DecodeProgramText(std::string bytes);

// The Shift_JIS (CP932) bytes of UTF-8 text, when a run reads them back as
// exactly this text; nothing when a character has no code, when CP932 writes
// it with another character's code (U+301C 〜 comes back as U+FF5E ～), or
// when the bytes happen to form valid UTF-8.
std::optional<std::string> EncodeShiftJisProgramText(std::string_view utf8);

// Where a jump lands: just after the first item equal to the target.
struct JumpTarget {
  bool found = false;
  Cursor after;
};

// A loaded program file with the read position of a run. Jump targets are
// looked up once each, from the start of the file, and remembered, so a jump
// costs the same wherever its label stands.
class Program {
 public:
  explicit Program(std::string text) : text_(std::move(text)) {}

  // The largest program file a run reads: 256 MiB.
  static constexpr std::uintmax_t kMaxProgramBytes = std::uintmax_t(256) << 20;

  // Reads `path` whole. Returns nothing when it cannot be opened or read, is
  // no regular file, or is larger than kMaxProgramBytes.
  static std::optional<Program> Load(const std::string& path);

  // Reads the open descriptor `fd` (a file or a pipe, such as standard input)
  // to its end and decodes it as Load does; `expected` is a size to make room
  // for. Returns nothing on a read error or past kMaxProgramBytes (errno then
  // EFBIG), and when `stop` is set (by a signal) while it waits for a pipe
  // that gives nothing.
  static std::optional<Program> Read(int fd, std::size_t expected = 0,
                                     const std::atomic<int>* stop = nullptr);

  // The program's text, as decoded.
  const std::string& Text() const { return text_; }
  // Takes the text out of the program, which is spent then.
  std::string TakeText() && { return std::move(text_); }

  bool AtEnd() const { return read_.pos >= text_.size(); }
  std::optional<std::string_view> Next() { return ReadItem(text_, read_); }
  const Cursor& Position() const { return read_; }
  void MoveTo(const Cursor& at) { read_ = at; }

  // The position just past the first item whose whole text equals `target`.
  // Fast path of PlainFind: each target is looked for once and remembered,
  // as the text does not change; the target looked up last, when it is a
  // piece of the program's own text, is known by its place alone.
  JumpTarget Find(std::string_view target);
  // Find's plain version: reads the items from the first until one equals
  // `target`.
  JumpTarget PlainFind(std::string_view target) const;
  // The bytes of text that the lookups of jump targets have read so far: what
  // the jumps of a run cost, for a host that shares its time with others.
  std::uint64_t Scanned() const { return scanned_; }

 private:
  JumpTarget lookUp(std::string_view target);

  std::string text_;
  Cursor read_;
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, JumpTarget, TextHash, std::equal_to<>> targets_;
  // The target looked up last, when it is a piece of the program's own text,
  // which does not change: the same piece (offset and size) is the same target.
  std::size_t lastOffset_ = 0, lastSize_ = 0;
  JumpTarget lastFound_;
  std::uint64_t scanned_ = 0;
};

}  // namespace pz
