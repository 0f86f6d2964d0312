#include "ui/programwindow/ProgramFile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/OutputFile.h"
#include "base/Program.h"

namespace pz {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The stamp of a file's status, the name's own kind given.
DiskStamp stampFrom(const struct stat& st, bool link) {
  return {true, link, std::uint64_t(st.st_dev), std::uint64_t(st.st_ino), std::int64_t(st.st_size),
          std::int64_t(st.st_mtim.tv_sec), std::int64_t(st.st_mtim.tv_nsec)};
}

bool isLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The file's bytes, or the reason they cannot be read; a missing file is
// told apart by its state. The stamp is of the open file once it is read.
LoadedProgram readBytes(const std::string& path) {
  LoadedProgram loaded;
  loaded.stamp.link = isLink(path);
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return loaded;
    loaded.state = LoadedProgram::State::unreadable;
    loaded.problem = reason(errno);
    return loaded;
  }
  struct stat st {};
  loaded.state = LoadedProgram::State::file;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    loaded.state = LoadedProgram::State::unreadable;
    loaded.problem = QString::fromUtf8("通常のファイルではありません");
  } else if (!ReadProgramBytes(fd, loaded.bytes)) {
    loaded.state = LoadedProgram::State::unreadable;
    loaded.problem = reason(errno);
  } else if (::fstat(fd, &st) == 0) {
    loaded.stamp = stampFrom(st, loaded.stamp.link);
  }
  ::close(fd);
  return loaded;
}

// Decodes as the run does, and notes which encoding that was.
void decode(LoadedProgram& loaded) {
  std::string_view bytes = loaded.bytes;
  bool bom = bytes.substr(0, kBom.size()) == kBom;
  std::string plain(bom ? bytes.substr(kBom.size()) : bytes);
  std::string text = DecodeProgramText(plain);
  loaded.encoding = text != plain ? TextEncoding::shiftJis : bom ? TextEncoding::utf8Bom : TextEncoding::utf8;
  loaded.text = QString::fromUtf8(text);
  if (loaded.encoding != TextEncoding::shiftJis) return;
  // U+FFFD has no Shift_JIS code: in a file read so, it stands for a byte
  // that was no character.
  loaded.unreadableBytes = loaded.text.contains(QChar::ReplacementCharacter);
  std::optional<std::string> back = EncodeProgramText(loaded.text, TextEncoding::shiftJis);
  loaded.exactInShiftJis = back && *back == loaded.bytes;
}

// A file too large to edit shows its first kEditableBytes, cut after a line.
void shortenLargeFile(LoadedProgram& loaded) {
  if (loaded.bytes.size() <= kEditableBytes) return;
  loaded.readOnly = loaded.shortened = true;
  qsizetype cut = std::min<qsizetype>(loaded.text.size(), qsizetype(kEditableBytes));
  qsizetype lineEnd = loaded.text.lastIndexOf(QChar('\n'), cut - 1);
  loaded.text.truncate(lineEnd > 0 ? lineEnd : cut);
}

}  // namespace

bool ReadProgramBytes(int fd, std::string& bytes) {
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.append(chunk, std::size_t(n));
    if (bytes.size() > Program::kMaxProgramBytes) return errno = EFBIG, false;
  }
}

DiskStamp StampOf(const std::string& path) {
  DiskStamp stamp;
  stamp.link = isLink(path);
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) stamp = stampFrom(st, stamp.link);
  return stamp;
}

const char* LineEndBytes(LineEnd end) {
  switch (end) {
    case LineEnd::crlf: return "\r\n";
    case LineEnd::cr: return "\r";
    case LineEnd::lf: break;
  }
  return "\n";
}

LoadedProgram LoadProgramFile(const std::string& path) {
  LoadedProgram loaded = readBytes(path);
  if (loaded.state != LoadedProgram::State::file) return loaded;
  decode(loaded);
  shortenLargeFile(loaded);
  SplitLines(loaded.text, loaded);
  return loaded;
}

// One pass: each line end is noted and replaced by "\n"; a line longer than
// kEditableLineChars is cut and the file becomes read-only.
void SplitLines(const QString& text, LoadedProgram& into) {
  std::array<std::size_t, 3> counts{};
  QString lines;
  lines.reserve(text.size());
  into.ends.clear();
  qsizetype lineStart = 0;
  auto endLine = [&](qsizetype at) {
    if (at - lineStart > kEditableLineChars) {
      lines += QStringView(text).sliced(lineStart, kEditableLineChars);
      lines += QChar(0x2026);
      into.readOnly = into.shortened = true;
    } else {
      lines += QStringView(text).sliced(lineStart, at - lineStart);
    }
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text.at(i);
    if (c != '\n' && c != '\r') continue;
    endLine(i);
    LineEnd end = c == '\n' ? LineEnd::lf : (i + 1 < text.size() && text.at(i + 1) == '\n') ? LineEnd::crlf : LineEnd::cr;
    if (end == LineEnd::crlf) ++i;
    into.ends.push_back(end);
    ++counts[std::size_t(end)];
    lines += QChar('\n');
    lineStart = i + 1;
  }
  endLine(text.size());
  into.text = std::move(lines);
  std::size_t best = 0;
  for (std::size_t k = 1; k < counts.size(); ++k)
    if (counts[k] > counts[best]) best = k;
  into.usualEnd = LineEnd(best);
}

std::optional<std::string> EncodeProgramText(const QString& text, TextEncoding encoding) {
  QByteArray utf8 = text.toUtf8();
  if (encoding == TextEncoding::shiftJis)
    return EncodeShiftJisProgramText(std::string_view(utf8.constData(), std::size_t(utf8.size())));
  std::string out = encoding == TextEncoding::utf8Bom ? std::string(kBom) : std::string();
  out.append(utf8.constData(), std::size_t(utf8.size()));
  return out;
}

// The checks a program file needs beyond those of any output: a program
// file is a regular file, and one that nobody may write stays as it is.
std::optional<QString> WriteProgramFile(const std::string& path, const std::string& bytes,
                                        const std::optional<OutputFile::Limit>& limit) {
  struct stat st {};
  bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return QString::fromUtf8("通常のファイルではありません");
  if (exists && ::access(path.c_str(), W_OK) != 0) return reason(errno);
  if (exists && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return QString::fromUtf8("読み取り専用のファイルです");
  if (int error = limit ? WriteOutputFile(path, bytes, *limit) : WriteOutputFile(path, bytes)) return reason(error);
  return std::nullopt;
}

}  // namespace pz
