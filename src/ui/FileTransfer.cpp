/*
 * Carries a drawing out to the clipboard or a file, and a dropped file's path in. Saving encodes
 * the drawing in memory first, so a failed encoding never touches the file on disk.
 */
#include "ui/FileTransfer.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QUrl>

#include "turtle/Png.h"
#include "turtle/Svg.h"

namespace pz {
namespace {

// Puts `bytes` at `path` whole or not at all.
bool saveBytes(const QString& path, const std::string& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A failed write needs no check here: QSaveFile remembers it and commit() then returns false,
  // keeping the old file.
  file.write(bytes.data(), qint64(bytes.size()));
  return file.commit();
}

bool saveSvg(const QString& path, const LoggedSurface& drawing) {
  if (!drawing.Complete()) return false;
  return saveBytes(path, LinesToSvg(drawing.Lines()));
}

bool savePng(const QString& path, const LoggedSurface& drawing) {
  std::optional<std::string> png = EncodePng(drawing.Image());
  return png && saveBytes(path, *png);
}

}  // namespace

void CopyToClipboard(const QImage& image) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  // A deep copy keeps later drawing out of the clipboard.
  clipboard->setImage(image.copy());
}

bool SaveDrawing(const QString& path, const LoggedSurface& drawing) {
  // So a.SVG becomes SVG; any other name, a.jpg too, holds PNG data.
  if (path.endsWith(".svg", Qt::CaseInsensitive)) return saveSvg(path, drawing);
  return savePng(path, drawing);
}

QString SaveFailureMessage(const QString& path) {
  return QString::fromUtf8("描画を保存できませんでした。\n") + path;
}

std::optional<QString> DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
  QUrl url = data->urls().first();
  if (!url.isLocalFile()) return std::nullopt;
  return url.toLocalFile();
}

}  // namespace pz
