#include "session/LoggedSurface.h"

#include <algorithm>
#include <cmath>

namespace pz {
namespace {

// The colour of a 0xFFRRGGBB pixel.
Rgb colourOf(std::uint32_t pixel) {
  return Rgb{std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel)};
}

}  // namespace

void LoggedSurface::DrawLine(float x1, float y1, float x2, float y2) {
  image_.DrawLine(x1, y1, x2, y2);
  if (device_) device_->DrawLine(x1, y1, x2, y2);
  logLine({x1, y1, x2, y2});
}

void LoggedSurface::logLine(const Line& line) {
  if (count_ >= kMaxLines) {
    complete_ = false;
    return;
  }
  if (chunks_.empty() || chunks_.back().size() == kChunkLines) chunks_.emplace_back().reserve(kChunkLines);
  chunks_.back().push_back(line);
  ++count_;
}

void LoggedSurface::FillRect(float x1, float y1, float x2, float y2, Rgb colour) {
  PixelRect area = image_.PixelsOf(x1, y1, x2, y2);
  image_.FillPixels(area, colour);
  if (device_) device_->FillPixels(toDevice(area), colour);
  filled_ = true;
}

void LoggedSurface::PutPixels(const PixelRect& area, Rgb colour) {
  image_.FillPixels(area, colour);
  if (device_) device_->FillPixels(toDevice(area), colour);
  filled_ = true;
  complete_ = false;
}

PixelRect LoggedSurface::TakeDirty() {
  PixelRect dirty = image_.TakeDirty();
  if (device_) dirty = dirty.United(toArea(device_->TakeDirty()));
  return dirty;
}

bool LoggedSurface::SetDeviceRatio(double ratio) {
  if (!(ratio > 1)) ratio = 1;  // NaN too
  if (ratio == ratio_) return false;
  ratio_ = ratio;
  device_.reset();
  if (ratio_ == 1) return true;
  const PixelImage& area = image_.Image();
  device_.emplace(int(std::lround(area.Width() * ratio_)), int(std::lround(area.Height() * ratio_)),
                  image_.UserRange());
  redrawDevice();
  return true;
}

// The device image anew: the logged lines when they are the whole drawing
// since the area was last white, else the area's pixels enlarged, on which
// later lines are drawn sharp.
void LoggedSurface::redrawDevice() {
  if (!complete_ || filled_) {
    enlargeIntoDevice();
  } else {
    for (const std::vector<Line>& chunk : chunks_)
      for (const Line& l : chunk) device_->DrawLine(l[0], l[1], l[2], l[3]);
  }
  device_->TakeDirty();
}

void LoggedSurface::enlargeIntoDevice() {
  const PixelImage& area = image_.Image();
  for (int y = 0; y < area.Height(); ++y)
    for (int x = 0; x < area.Width(); ++x)
      if (area.Pixel(x, y) != PixelImage::kWhite) device_->FillPixels(toDevice({x, y, 1, 1}), colourOf(area.Pixel(x, y)));
}

// The device pixels that show the area's pixels `area`: each edge at the
// nearest device pixel, so that neighbouring rectangles meet without a gap.
PixelRect LoggedSurface::toDevice(const PixelRect& area) const {
  if (area.Empty()) return {};
  int left = int(std::lround(area.left * ratio_)), top = int(std::lround(area.top * ratio_));
  int right = int(std::lround((area.left + area.width) * ratio_));
  int bottom = int(std::lround((area.top + area.height) * ratio_));
  return {left, top, right - left, bottom - top};
}

// The area's pixels that the device pixels `device` lie in, whole.
PixelRect LoggedSurface::toArea(const PixelRect& device) const {
  if (device.Empty()) return {};
  int left = int(std::floor(device.left / ratio_)), top = int(std::floor(device.top / ratio_));
  int right = int(std::ceil((device.left + device.width) / ratio_));
  int bottom = int(std::ceil((device.top + device.height) / ratio_));
  const PixelImage& area = image_.Image();
  return PixelRect{left, top, right - left, bottom - top}.Intersected({0, 0, area.Width(), area.Height()});
}

void LoggedSurface::ForgetLines() {
  chunks_ = {};
  count_ = 0;
  complete_ = true;
  filled_ = false;
}

std::vector<Line> LoggedSurface::Lines() const {
  std::vector<Line> all;
  all.reserve(count_);
  for (const std::vector<Line>& chunk : chunks_) all.insert(all.end(), chunk.begin(), chunk.end());
  return all;
}

}  // namespace pz
