#include "turtle/ImageSurface.h"

#include <algorithm>
#include <cmath>

namespace pz {
namespace {

constexpr QRgb kBlack = 0xFF000000;

}  // namespace

ImageSurface::ImageSurface(int width, int height, Scale scale)
    : image_(width, height, QImage::Format_RGB32), scale_(scale) {
  image_.fill(Qt::white);
}

double ImageSurface::toPixelX(float x) const {
  return (double(x) - scale_.left) * image_.width() / scale_.width;
}

double ImageSurface::toPixelY(float y) const {
  return (double(y) - scale_.top) * image_.height() / scale_.height;
}

void ImageSurface::DrawLine(float x1, float y1, float x2, float y2) {
  double ax = std::floor(toPixelX(x1)), ay = std::floor(toPixelY(y1));
  double bx = std::floor(toPixelX(x2)), by = std::floor(toPixelY(y2));
  double dx = bx - ax, dy = by - ay;
  bool steep = std::fabs(dy) > std::fabs(dx);
  // Walk the major axis over the visible range only.
  double from = steep ? std::min(ay, by) : std::min(ax, bx);
  double to = steep ? std::max(ay, by) : std::max(ax, bx);
  const long width = image_.width(), height = image_.height();
  const double majorLimit = double((steep ? height : width) - 1);
  const double minorLimit = double((steep ? width : height) - 1);
  from = std::max(from, 0.0);
  to = std::min(to, majorLimit);
  if (from > to) return;
  uchar* bits = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  long minX = width, minY = height, maxX = -1, maxY = -1;
  for (long i = long(from); i <= long(to); ++i) {
    double minor;
    if (steep) minor = dy == 0 ? ax : ax + (double(i) - ay) * dx / dy;
    else minor = dx == 0 ? ay : ay + (double(i) - ax) * dy / dx;
    double rounded = std::floor(minor + 0.5);
    if (rounded < 0 || rounded > minorLimit) continue;
    long px = steep ? long(rounded) : i, py = steep ? i : long(rounded);
    reinterpret_cast<QRgb*>(bits + py * stride)[px] = kBlack;
    minX = std::min(minX, px), maxX = std::max(maxX, px);
    minY = std::min(minY, py), maxY = std::max(maxY, py);
  }
  if (maxX >= 0) dirty_ |= QRect(int(minX), int(minY), int(maxX - minX + 1), int(maxY - minY + 1));
}

void ImageSurface::FillRect(float x1, float y1, float x2, float y2, Rgb colour) {
  double ax = std::floor(toPixelX(x1)), bx = std::floor(toPixelX(x2));
  double ay = std::floor(toPixelY(y1)), by = std::floor(toPixelY(y2));
  int left = int(std::clamp(std::min(ax, bx), 0.0, double(image_.width())));
  int right = int(std::clamp(std::max(ax, bx), -1.0, double(image_.width() - 1)));
  int top = int(std::clamp(std::min(ay, by), 0.0, double(image_.height())));
  int bottom = int(std::clamp(std::max(ay, by), -1.0, double(image_.height() - 1)));
  if (left > right || top > bottom) return;
  QRgb pixel = qRgb(colour.red, colour.green, colour.blue);
  for (int y = top; y <= bottom; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
    std::fill(row + left, row + right + 1, pixel);
  }
  dirty_ |= QRect(left, top, right - left + 1, bottom - top + 1);
}

Bitmap ImageSurface::Snapshot() const {
  Bitmap b{image_.width(), image_.height(), {}};
  b.pixels.reserve(std::size_t(b.width) * std::size_t(b.height));
  for (int y = 0; y < b.height; ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
    for (int x = 0; x < b.width; ++x) b.pixels.push_back(row[x] | 0xFF000000u);
  }
  return b;
}

QRect ImageSurface::TakeDirty() {
  QRect d = dirty_;
  dirty_ = QRect();
  return d;
}

bool ImageSurface::TakeRefresh() {
  bool r = refreshRequested_;
  refreshRequested_ = false;
  return r;
}

}  // namespace pz
