#include "ui/mainwindow/FileTransfer.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

#include "base/OutputFile.h"
#include "turtle/Png.h"
#include "turtle/Svg.h"

namespace pz {
namespace {

// The window never waits for a FIFO's reader: a FIFO that no one reads is a
// failed save, not a frozen window.
constexpr OutputFile::Fifo kNoWait = OutputFile::Fifo::failWithoutReader;

// The name as the bytes the file system sees.
std::string pathBytes(const QString& path) {
  QByteArray bytes = QFile::encodeName(path);
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// The logged lines, streamed into the document as they lie in the log.
bool saveSvg(const QString& path, const LoggedSurface& drawing) {
  if (!drawing.Complete()) return false;
  LineSource lines = [&drawing](const LineVisitor& visit) {
    drawing.ForEachLine(visit);
    return 0;
  };
  return WriteOutputFile(pathBytes(path), [&lines](const ByteSink& sink) { return WriteSvg(lines, sink); }, kNoWait) == 0;
}

// Encoded into memory first, where only memory can fail, then written and
// checked like any output.
bool savePng(const QString& path, const LoggedSurface& drawing) {
  std::optional<std::string> png = EncodePng(drawing.Image());
  return png && WriteOutputFile(pathBytes(path), *png, kNoWait) == 0;
}

}  // namespace

void CopyToClipboard(const QImage& image) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setImage(image.copy());
}

bool SaveDrawing(const QString& path, const LoggedSurface& drawing) {
  if (path.endsWith(".svg", Qt::CaseInsensitive)) return saveSvg(path, drawing);
  return savePng(path, drawing);
}

QString SaveFailureMessage(const QString& path) {
  return QString::fromUtf8("描画を保存できませんでした。\n") + path;
}

}  // namespace pz
