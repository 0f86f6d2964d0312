/*
 * Keeps one copy per program file, under a name hashed from the file's path. Writing, reading and
 * removing each open the folder through openFolder, hold it in an OpenFolder until they return,
 * and name files relative to that descriptor. Nothing is kept between calls: the same folder and
 * absolute path lead all three to the same file.
 */
#include "ui/programwindow/RecoveryCopy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "base/OutputFile.h"
#include "ui/programwindow/ProgramFile.h"

namespace pz {
namespace {

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// An open folder, closed when it goes.
class OpenFolder {
 public:
  explicit OpenFolder(int fd) : fd_(fd) {}
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// Opens the folder of copies, made (mode 0700, its parents as usual) when
// `make` says so; -1 with the reason when it is missing, a link, no folder
// or not the user's, or cannot be kept to the user alone.
int openFolder(const QString& folder, bool make, QString& why) {
  QByteArray path = QFile::encodeName(folder);
  if (make) {
    QDir().mkpath(QFileInfo(folder).absolutePath());
    // EEXIST passes whatever stands there; the open and fstat below decide whether it is usable.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
      why = reason(errno);
      return -1;
    }
  }
  int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    why = errno == ELOOP || errno == ENOTDIR ? QString::fromUtf8("リンクか、フォルダではありません") : reason(errno);
    return -1;
  }
  struct stat st {};
  // Checked on the descriptor, so what is checked is what gets used. A folder of mode 0755 gives
  // 055 under the mask and is narrowed to 0700; 0700 gives 0 and is left alone.
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
    why = QString::fromUtf8("ほかのユーザーのフォルダです");
  } else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
    why = reason(errno);
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

}  // namespace

std::string RecoveryCopyName(const std::string& path) {
  std::error_code ec;
  // Normalised as text only: "/a/b/../p.txt" and "/a/p.txt" share a copy, while two links to one
  // file get one each. A relative path depends on the current directory.
  std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
  QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(absolute), QCryptographicHash::Sha256);
  return digest.toHex().toStdString() + ".txt";
}

std::string RecoveryCopyPath(const QString& folder, const std::string& path) {
  return QFile::encodeName(QDir(folder).filePath(QString::fromStdString(RecoveryCopyName(path)))).toStdString();
}

std::optional<QString> WriteRecoveryCopy(const QString& folder, const std::string& path, const std::string& text) {
  QString why;
  OpenFolder dir(openFolder(folder, true, why));
  if (dir.Fd() < 0) return why;
  std::string name = RecoveryCopyName(path);
  std::string temporary;
  int fd = -1;
  // Only a name already taken is worth another random try; other errors end the loop at once.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = "." + name + "." + QString::number(QRandomGenerator::system()->generate64(), 36).toStdString();
    fd = ::openat(dir.Fd(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return reason(errno);
  // The fsync must come before the rename, or a crash could leave the final name on incomplete
  // data.
  bool written = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  // Saved at once, as close may overwrite errno; it counts only when a step failed.
  int error = errno;
  if (::close(fd) != 0 && written) written = false, error = errno;
  // Until this rename an earlier copy stays whole under its name.
  if (written && ::renameat(dir.Fd(), temporary.c_str(), dir.Fd(), name.c_str()) == 0) return std::nullopt;
  if (written) error = errno;
  ::unlinkat(dir.Fd(), temporary.c_str(), 0);
  return reason(error);
}

FoundRecoveryCopy ReadRecoveryCopy(const QString& folder, const std::string& path) {
  FoundRecoveryCopy copy;
  QString why;
  OpenFolder dir(openFolder(folder, false, why));
  if (dir.Fd() < 0) {
    // A missing folder means no copy. exists() follows links, so a dangling one needs isSymLink().
    if (QFileInfo::exists(folder) || QFileInfo(folder).isSymLink()) copy.state = FoundRecoveryCopy::State::refused;
    return copy;
  }
  std::string name = RecoveryCopyName(path);
  // O_NONBLOCK keeps the open from hanging on a FIFO under this name.
  int fd = ::openat(dir.Fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return copy;
    if (errno == ELOOP) ::unlinkat(dir.Fd(), name.c_str(), 0);
    copy.state = FoundRecoveryCopy::State::refused;
    return copy;
  }
  struct stat st {};
  // Refused until every check passes; a failed read may leave part of the text, so it is cleared.
  copy.state = FoundRecoveryCopy::State::refused;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && ReadProgramBytes(fd, copy.text))
    copy.state = FoundRecoveryCopy::State::found;
  else
    copy.text.clear();
  ::close(fd);
  return copy;
}

void RemoveRecoveryCopy(const QString& folder, const std::string& path) {
  QString why;
  OpenFolder dir(openFolder(folder, false, why));
  if (dir.Fd() >= 0) ::unlinkat(dir.Fd(), RecoveryCopyName(path).c_str(), 0);
}

}  // namespace pz
