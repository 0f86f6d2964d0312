// The drawing's pixels as Qt sees them, without copying them.
#pragma once

#include <QImage>
#include <QRect>

#include "turtle/PixelImage.h"

namespace pz {

// A QImage over `pixels`, sharing their memory: it shows every later change
// and is valid only while `pixels` live. Copy it to keep a picture of the
// moment. The layout is Qt's RGB32, a 0xFFRRGGBB value per pixel.
inline QImage ImageView(const PixelImage& pixels) {
  return QImage(reinterpret_cast<const uchar*>(pixels.Row(0)), pixels.Width(), pixels.Height(),
                qsizetype(pixels.BytesPerRow()), QImage::Format_RGB32);
}

// The same rectangle as Qt's.
inline QRect ToQRect(const PixelRect& r) { return r.Empty() ? QRect() : QRect(r.left, r.top, r.width, r.height); }

}  // namespace pz
