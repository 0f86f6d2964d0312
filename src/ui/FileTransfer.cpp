#include "ui/FileTransfer.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QUrl>

#include "turtle/Svg.h"

namespace pz {
namespace {

bool saveSvg(const QString& path, const LoggedSurface& drawing) {
  if (!drawing.Complete()) return false;
  std::string svg = LinesToSvg(drawing.Lines());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(svg.data(), qint64(svg.size()));
  return file.commit();
}

}  // namespace

void CopyToClipboard(const QImage& image) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setImage(image.copy());
}

bool SaveDrawing(const QString& path, const QImage& image, const LoggedSurface& drawing) {
  if (path.endsWith(".svg", Qt::CaseInsensitive)) return saveSvg(path, drawing);
  return image.save(path, "PNG");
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
