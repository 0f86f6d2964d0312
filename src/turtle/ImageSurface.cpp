/*
 * Turns drawing requests in user units into pixels of one image kept in memory. Lines and
 * rectangles go through the same pixel map, are clipped, and then grow a single dirty rectangle.
 * TakeDirty hands that rectangle over and empties it, so each change is reported once. Refresh
 * requests are a separate flag, which drawing neither sets nor clears.
 */
#include "turtle/ImageSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "turtle/PixelFloor.h"

namespace pz {
namespace {

// Alpha is forced to 0xFF to keep every pixel opaque: 255, 128, 0 becomes 0xFFFF8000.
std::uint32_t pixelOf(Rgb colour) {
  return 0xFF000000u | std::uint32_t(colour.red) << 16 | std::uint32_t(colour.green) << 8 | colour.blue;
}

}  // namespace

ImageSurface::ImageSurface(int width, int height, Scale scale)
    : image_(width, height, PixelImage::kWhite), scale_(scale) {}

void ImageSurface::DrawLine(float x1, float y1, float x2, float y2) {
  const PixelMap map = pixels();
  double ax = FloorOf(map.X(x1)), ay = FloorOf(map.Y(y1));
  double bx = FloorOf(map.X(x2)), by = FloorOf(map.Y(y2));
  double dx = bx - ax, dy = by - ay;
  bool steep = std::fabs(dy) > std::fabs(dx);
  // Walk the major axis over the visible range only; the minor coordinate of
  // each step is rounded from the exact line through the two end pixels.
  double majorStart = steep ? ay : ax, minorStart = steep ? ax : ay;
  double majorSpan = steep ? dy : dx, minorSpan = steep ? dx : dy;
  double majorEnd = steep ? by : bx;
  double from = std::min(majorStart, majorEnd);
  double to = std::max(majorStart, majorEnd);
  const long width = image_.Width(), height = image_.Height();
  const double majorLimit = double((steep ? height : width) - 1);
  const double minorLimit = double((steep ? width : height) - 1);
  from = std::max(from, 0.0);
  to = std::min(to, majorLimit);
  if (from > to) return;
  std::uint32_t* bits = image_.Row(0);
  // The line is monotone in both axes, so its first and last pixels bound it.
  long firstX = -1, firstY = -1, lastX = -1, lastY = -1;
  for (long i = long(from); i <= long(to); ++i) {
    // A zero major span means both ends share one pixel, so the division is skipped. From pixel
    // (0,0) to (4,2), the steps give rows 0, 1, 1, 2, 2, as halves round up.
    double minor = majorSpan == 0 ? minorStart : minorStart + (double(i) - majorStart) * minorSpan / majorSpan;
    double rounded = FloorOf(minor + 0.5);
    // Skips rather than stops, since a slanted line may enter the image at a later step.
    if (rounded < 0 || rounded > minorLimit) continue;
    long px = steep ? long(rounded) : i, py = steep ? i : long(rounded);
    bits[py * width + px] = PixelImage::kBlack;
    if (firstX < 0) firstX = px, firstY = py;
    lastX = px, lastY = py;
  }
  if (firstX < 0) return;
  dirty_ = dirty_.United({int(std::min(firstX, lastX)), int(std::min(firstY, lastY)), int(std::abs(lastX - firstX) + 1),
                          int(std::abs(lastY - firstY) + 1)});
}

PixelRect ImageSurface::PixelsOf(float x1, float y1, float x2, float y2) const {
  const PixelMap map = pixels();
  double ax = std::floor(map.X(x1)), bx = std::floor(map.X(x2));
  double ay = std::floor(map.Y(y1)), by = std::floor(map.Y(y2));
  // The clamps let left reach the width and right fall to -1, so a rectangle wholly outside ends
  // up crossed: at width 429, columns 500 to 600 give left 429 and right 428, hence empty.
  int left = int(std::clamp(std::min(ax, bx), 0.0, double(image_.Width())));
  int right = int(std::clamp(std::max(ax, bx), -1.0, double(image_.Width() - 1)));
  int top = int(std::clamp(std::min(ay, by), 0.0, double(image_.Height())));
  int bottom = int(std::clamp(std::max(ay, by), -1.0, double(image_.Height() - 1)));
  if (left > right || top > bottom) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

void ImageSurface::FillPixels(const PixelRect& area, Rgb colour) {
  PixelRect inside = area.Intersected({0, 0, image_.Width(), image_.Height()});
  // Nothing visible was painted, so the dirty rectangle stays as it was.
  if (inside.Empty()) return;
  image_.Fill(inside, pixelOf(colour));
  dirty_ = dirty_.United(inside);
}

void ImageSurface::FillRect(float x1, float y1, float x2, float y2, Rgb colour) {
  FillPixels(PixelsOf(x1, y1, x2, y2), colour);
}

PixelRect ImageSurface::TakeDirty() {
  PixelRect d = dirty_;
  dirty_ = {};
  return d;
}

bool ImageSurface::TakeRefresh() {
  bool r = refreshRequested_;
  refreshRequested_ = false;
  return r;
}

}  // namespace pz
