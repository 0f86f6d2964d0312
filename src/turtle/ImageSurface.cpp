#include "turtle/ImageSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace pz {
namespace {

constexpr QRgb kBlack = 0xFF000000;

// std::floor without a library call: whole values of 2^52 and beyond (and
// infinities and NaN) are their own floor.
double floorOf(double x) {
  if (!(std::fabs(x) < 4503599627370496.0)) return x;
  double t = double(std::int64_t(x));
  return t > x ? t - 1 : t;
}

}  // namespace

ImageSurface::ImageSurface(int width, int height, Scale scale)
    : image_(width, height, QImage::Format_RGB32), width_(image_.width()), height_(image_.height()), scale_(scale) {
  image_.fill(Qt::white);
}

double ImageSurface::toPixelX(float x) const {
  return (double(x) - scale_.left) * width_ / scale_.width;
}

double ImageSurface::toPixelY(float y) const {
  return (double(y) - scale_.top) * height_ / scale_.height;
}

void ImageSurface::DrawLine(float x1, float y1, float x2, float y2) {
  double ax = floorOf(toPixelX(x1)), ay = floorOf(toPixelY(y1));
  double bx = floorOf(toPixelX(x2)), by = floorOf(toPixelY(y2));
  double dx = bx - ax, dy = by - ay;
  bool steep = std::fabs(dy) > std::fabs(dx);
  // Walk the major axis over the visible range only; the minor coordinate of
  // each step is rounded from the exact line through the two end pixels.
  double majorStart = steep ? ay : ax, minorStart = steep ? ax : ay;
  double majorSpan = steep ? dy : dx, minorSpan = steep ? dx : dy;
  double majorEnd = steep ? by : bx;
  double from = std::min(majorStart, majorEnd);
  double to = std::max(majorStart, majorEnd);
  const long width = width_, height = height_;
  const double majorLimit = double((steep ? height : width) - 1);
  const double minorLimit = double((steep ? width : height) - 1);
  from = std::max(from, 0.0);
  to = std::min(to, majorLimit);
  if (from > to) return;
  uchar* bits = image_.bits();
  const qsizetype stride = image_.bytesPerLine();
  // The line is monotone in both axes, so its first and last pixels bound it.
  long firstX = -1, firstY = -1, lastX = -1, lastY = -1;
  for (long i = long(from); i <= long(to); ++i) {
    double minor = majorSpan == 0 ? minorStart : minorStart + (double(i) - majorStart) * minorSpan / majorSpan;
    double rounded = floorOf(minor + 0.5);
    if (rounded < 0 || rounded > minorLimit) continue;
    long px = steep ? long(rounded) : i, py = steep ? i : long(rounded);
    reinterpret_cast<QRgb*>(bits + py * stride)[px] = kBlack;
    if (firstX < 0) firstX = px, firstY = py;
    lastX = px, lastY = py;
  }
  if (firstX < 0) return;
  dirty_ |= QRect(int(std::min(firstX, lastX)), int(std::min(firstY, lastY)), int(std::abs(lastX - firstX) + 1),
                  int(std::abs(lastY - firstY) + 1));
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
