// The drawing on its ways out of the program.
#pragma once

#include <QImage>
#include <QString>

#include "session/LoggedSurface.h"

namespace pz {

// Empties the clipboard and puts a copy of `image` on it as a bitmap: the
// clipboard keeps the picture of the moment, not the changing drawing.
void CopyToClipboard(const QImage& image);

// Saves the drawing at `path`: as SVG of the logged lines when the name ends
// in ".svg" (any case), else as PNG of the image at the area's size. The file
// is written whole and checked, then put in place (an old file stays as it
// was if anything fails). False when it cannot be written, or when the log is
// incomplete for SVG.
bool SaveDrawing(const QString& path, const LoggedSurface& drawing);

// The message shown when the drawing cannot be saved at `path`.
QString SaveFailureMessage(const QString& path);

}  // namespace pz
