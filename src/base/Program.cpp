#include "base/Program.h"

#include "base/Bytes.h"
#include "base/Cp932.h"
#include "base/FastPaths.h"
#include "base/WithinMemory.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <iconv.h>
#endif
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pz {
namespace {

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Consumes the delimiter at `at` (a comma or a line end), if any.
void consumeDelimiter(std::string_view text, Cursor& at) {
  if (at.pos >= text.size()) return;
  char c = text[at.pos++];
  if (c == ',') return;
  if (c == '\r' && at.pos < text.size() && text[at.pos] == '\n') ++at.pos;
  ++at.line;
}

// The first comma or line end at or after `from`, eight bytes at a time.
std::size_t findDelimiter(std::string_view text, std::size_t from) {
  std::size_t i = from;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = LoadWord(text.data() + i);
    std::uint64_t marks = BytesEqual(word, ',') | BytesEqual(word, '\n') | BytesEqual(word, '\r');
    if (marks != 0) return i + std::size_t(FirstMarked(marks));
  }
  while (i < text.size() && text[i] != ',' && !isLineEnd(text[i])) ++i;
  return i;
}

// Length of the valid UTF-8 sequence at `i`, or 0 when it is not one.
std::size_t utf8Sequence(std::string_view s, std::size_t i) {
  unsigned char c = s[i];
  if (c < 0x80) return 1;
  std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (n == 0 || c > 0xF4 || i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  unsigned char d = s[i + 1];
  if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F) || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F))
    return 0;
  return n;
}

bool isValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    if (i + 8 <= s.size() && (LoadWord(s.data() + i) & 0x8080808080808080ULL) == 0) {  // eight ASCII bytes
      i += 8;
      continue;
    }
    std::size_t n = utf8Sequence(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Shift_JIS through glibc's iconv; elsewhere through the project's own
// tables, which give the same text.
std::string decodeShiftJis(std::string_view bytes) {
#if !defined(__GLIBC__)
  return DecodeCp932(bytes);
#else
  iconv_t cd = iconv_open("UTF-8", "CP932");
  if (cd == iconv_t(-1)) return std::string(bytes);
  std::string out(bytes.size() * 3 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* o = out.data();
  std::size_t outLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &o, &outLeft) != std::size_t(-1)) break;
    if (errno == E2BIG) break;  // cannot happen: three bytes out for each byte in
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    for (char c : std::string_view(kReplacement, 3)) *o++ = c;
    outLeft -= 3;
    ++in, --inLeft;  // skip the byte that is not Shift_JIS
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(out.size() - outLeft);
  iconv_close(cd);
  return out;
#endif
}

// Shift_JIS bytes of UTF-8 text through glibc's iconv, elsewhere through
// the project's own tables, which give the same bytes.
std::optional<std::string> encodeShiftJis(std::string_view utf8) {
#if !defined(__GLIBC__)
  return EncodeCp932(utf8);
#else
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == iconv_t(-1)) return std::nullopt;
  std::string out(utf8.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size(), outLeft = out.size();
  char* o = out.data();
  bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != std::size_t(-1) &&
            iconv(cd, nullptr, nullptr, &o, &outLeft) != std::size_t(-1);
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
#endif
}

}  // namespace

std::optional<std::string_view> ReadItem(std::string_view text, Cursor& at) {
  if (at.pos >= text.size()) return std::nullopt;
  std::size_t i = at.pos;
  while (i < text.size() && isBlank(text[i])) ++i;
  std::string_view item;
  std::size_t end;
  if (i < text.size() && text[i] == '"') {
    std::size_t close = i + 1;
    while (close < text.size() && text[close] != '"' && !isLineEnd(text[close])) ++close;
    item = text.substr(i + 1, close - i - 1);
    end = findDelimiter(text, close < text.size() && text[close] == '"' ? close + 1 : close);
  } else {
    end = findDelimiter(text, i);
    std::size_t last = end;
    while (last > i && isBlank(text[last - 1])) --last;
    item = text.substr(i, last - i);
  }
  at.pos = end;
  consumeDelimiter(text, at);
  return item;
}

std::string DecodeProgramText(std::string bytes) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  if (isValidUtf8(bytes)) return bytes;
  return decodeShiftJis(bytes);
}

std::optional<std::string> EncodeShiftJisProgramText(std::string_view utf8) {
  std::optional<std::string> bytes = encodeShiftJis(utf8);
  if (!bytes || DecodeProgramText(*bytes) != utf8) return std::nullopt;
  return bytes;
}

// Reads a regular file of at most kMaxProgramBytes whole. A pipe, a device
// or a folder is refused at once: opening never waits (O_NONBLOCK), and
// nothing is read from a file that could never end.
std::optional<Program> Program::Load(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::uintmax_t(st.st_size) <= kMaxProgramBytes;
  std::optional<Program> program;
  if (ok) program = Read(fd, std::size_t(st.st_size));
  ::close(fd);
  return program;
}

namespace {

// Waits until `fd` has bytes to read or has ended, looking at `stop` ten
// times a second, so that a signal ends the wait even where reads restart.
// False when `stop` was set first.
bool readable(int fd, const std::atomic<int>* stop) {
  for (;;) {
    if (stop != nullptr && *stop) return false;
    pollfd wait{fd, POLLIN, 0};
    int ready = ::poll(&wait, 1, stop != nullptr ? 100 : -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready != 0) return true;  // bytes, the end, or an error that read() reports
  }
}

}  // namespace

// Reads to the end in chunks, giving up past kMaxProgramBytes; a program that
// does not fit in memory is refused like one that cannot be read.
std::optional<Program> Program::Read(int fd, std::size_t expected, const std::atomic<int>* stop) {
  std::string bytes;
  return WithinMemory([&]() -> std::optional<Program> {
    bytes.reserve(std::min<std::size_t>(expected, kMaxProgramBytes));
    char chunk[65536];
    while (bytes.size() <= kMaxProgramBytes) {
      if (!readable(fd, stop)) return std::nullopt;
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return std::nullopt;
      if (n == 0) break;
      bytes.append(chunk, std::size_t(n));
    }
    if (bytes.size() > kMaxProgramBytes) {
      errno = EFBIG;  // the caller may name the limit
      return std::nullopt;
    }
    return Program(DecodeProgramText(std::move(bytes)));
  }, [] { return std::optional<Program>(); });
}

JumpTarget Program::Find(std::string_view target) {
  if constexpr (IsPlain(FastPath::jumpTargets)) {
    JumpTarget result = PlainFind(target);
    scanned_ += result.found ? result.after.pos : text_.size();
    return result;
  }
  bool inText = !target.empty() && std::less_equal<>()(text_.data(), target.data()) &&
                std::less_equal<>()(target.data() + target.size(), text_.data() + text_.size());
  if (!inText) return lookUp(target);
  std::size_t offset = std::size_t(target.data() - text_.data());
  if (offset == lastOffset_ && target.size() == lastSize_) return lastFound_;
  lastFound_ = lookUp(target);
  lastOffset_ = offset;
  lastSize_ = target.size();
  return lastFound_;
}

JumpTarget Program::lookUp(std::string_view target) {
  auto known = targets_.find(target);
  if (known != targets_.end()) return known->second;
  JumpTarget result = PlainFind(target);
  scanned_ += result.found ? result.after.pos : text_.size();
  targets_.emplace(std::string(target), result);
  return result;
}

JumpTarget Program::PlainFind(std::string_view target) const {
  Cursor at;
  while (auto item = ReadItem(text_, at))
    if (*item == target) return {true, at};
  return {};
}

}  // namespace pz
