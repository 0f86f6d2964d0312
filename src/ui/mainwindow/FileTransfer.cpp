#include "ui/mainwindow/FileTransfer.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <cerrno>
#include <new>

#include "base/OutputFile.h"
#include "turtle/Png.h"
#include "turtle/Svg.h"

namespace pz {
namespace {

// The name as the bytes the file system sees.
std::string pathBytes(const QString& path) {
  QByteArray bytes = QFile::encodeName(path);
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// A copy of the logged lines, streamed into the document.
std::optional<WriteJob> svgSave(const QString& path, const LoggedSurface& drawing) {
  if (!drawing.Complete()) return std::nullopt;
  return [path = pathBytes(path), lines = drawing.Lines()](const OutputFile::Limit& limit) {
    return WriteOutputFile(path, [&lines](const ByteSink& sink) { return WriteSvg(LinesOf(lines), sink); }, limit);
  };
}

// A copy of the image, encoded into memory first, where only memory can
// fail, then written and checked like any output.
WriteJob pngSave(const QString& path, const LoggedSurface& drawing) {
  return [path = pathBytes(path), image = drawing.Image()](const OutputFile::Limit& limit) {
    std::optional<std::string> png = EncodePng(image);
    return png ? WriteOutputFile(path, *png, limit) : ENOMEM;
  };
}

}  // namespace

void CopyToClipboard(const QImage& image) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setImage(image.copy());
}

// A copy that does not fit in memory (the log of millions of lines) is a
// save that fails with ENOMEM, never an exception out of the event handler.
std::optional<WriteJob> DrawingSave(const QString& path, const LoggedSurface& drawing) {
  try {
    if (path.endsWith(".svg", Qt::CaseInsensitive)) return svgSave(path, drawing);
    return pngSave(path, drawing);
  } catch (const std::bad_alloc&) {
    return [](const OutputFile::Limit&) { return ENOMEM; };
  }
}

int SaveDrawing(const QString& path, const LoggedSurface& drawing) {
  std::optional<WriteJob> job = DrawingSave(path, drawing);
  return job ? WriteInBackground(std::move(*job)) : EFBIG;
}

QString SaveFailureMessage(const QString& path, int error) {
  QString message = QString::fromUtf8("描画を保存できませんでした。\n") + path;
  if (error == ETIMEDOUT)
    message += QString::fromUtf8("\n保存先が %1 秒待っても受け取りませんでした。").arg(kWriteLimit.count() / 1000);
  return message;
}

}  // namespace pz
