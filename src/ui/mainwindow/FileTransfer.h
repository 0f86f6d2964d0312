// The drawing on its ways out of the program.
#pragma once

#include <QImage>
#include <QString>

#include <optional>

#include "session/LoggedSurface.h"
#include "ui/common/BackgroundWrite.h"

namespace pz {

// Empties the clipboard and puts a copy of `image` on it as a bitmap: the
// clipboard keeps the picture of the moment, not the changing drawing.
void CopyToClipboard(const QImage& image);

// The save of the drawing at `path`, as a job for BackgroundWrite: SVG of
// the logged lines when the name ends in ".svg" (any case), else PNG of the
// image at the area's size. The job holds a copy of the drawing, so a run
// may go on while it writes. The file is written whole and checked, then
// put in place (an old file stays as it was if anything fails); a copy that
// does not fit in memory makes a job that fails with ENOMEM. Nothing when
// the log is incomplete for SVG.
std::optional<WriteJob> DrawingSave(const QString& path, const LoggedSurface& drawing);

// Saves the drawing at `path` off the event loop and waits for it: 0, or
// the errno value of the failure (EFBIG for an incomplete log, ETIMEDOUT
// for a target that took nothing within the limit).
int SaveDrawing(const QString& path, const LoggedSurface& drawing);

// The message shown when the drawing cannot be saved at `path`; a target
// that took nothing in time (`error` ETIMEDOUT) is said to be the cause.
QString SaveFailureMessage(const QString& path, int error = 0);

}  // namespace pz
