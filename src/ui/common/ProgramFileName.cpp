#include "ui/common/ProgramFileName.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace pz {

ProgramFileName::ProgramFileName(const QString& shown) : text(shown), bytes(QFile::encodeName(shown)) {}

ProgramFileName ProgramFileName::FromBytes(const QByteArray& bytes) {
  ProgramFileName name(QFile::decodeName(bytes));
  name.bytes = bytes;
  return name;
}

std::optional<QString> DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
  QUrl url = data->urls().first();
  if (!url.isLocalFile()) return std::nullopt;
  return url.toLocalFile();
}

// The URL's path undecoded keeps each byte as %XX, whatever its encoding;
// decoding the percent signs alone gives the bytes back.
std::optional<ProgramFileName> DroppedProgram(const QMimeData* data) {
  if (!DroppedFile(data)) return std::nullopt;
  QUrl url = data->urls().first();
  return ProgramFileName::FromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

// A path's delimiters and unreserved characters stand as they are; every
// other byte is percent-encoded, never decoded as text on the way.
QUrl LocalFileUrl(const QByteArray& path) {
  return QUrl::fromEncoded("file://" + path.toPercentEncoding("/!$&'()*+,;=:@"), QUrl::StrictMode);
}

}  // namespace pz
