/*
 * Rectangle arithmetic and filling for pixel images, with right and bottom edges exclusive
 * throughout.
 */
#include "turtle/PixelImage.h"

#include <algorithm>

namespace pz {

// Empty operands are returned past first, because their left and top would otherwise stretch the
// result towards a place where nothing was painted.
PixelRect PixelRect::United(const PixelRect& other) const {
  if (other.Empty()) return *this;
  if (Empty()) return other;
  int l = std::min(left, other.left), t = std::min(top, other.top);
  int r = std::max(left + width, other.left + other.width), b = std::max(top + height, other.top + other.height);
  return {l, t, r - l, b - t};
}

PixelRect PixelRect::Intersected(const PixelRect& other) const {
  int l = std::max(left, other.left), t = std::max(top, other.top);
  int r = std::min(left + width, other.left + other.width), b = std::min(top + height, other.top + other.height);
  // Rectangles that only touch share no pixel: columns 0-3 and 4-7 give l = r = 4.
  if (l >= r || t >= b) return {};
  return {l, t, r - l, b - t};
}

// Negative sizes become 0. The pixel count uses the clamped members, which must therefore stay
// declared before pixels_.
PixelImage::PixelImage(int width, int height, std::uint32_t colour)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(std::size_t(width_) * std::size_t(height_), colour) {}

// Clips `area` to the image first, so a caller may pass any rectangle.
void PixelImage::Fill(const PixelRect& area, std::uint32_t colour) {
  PixelRect inside = area.Intersected({0, 0, width_, height_});
  for (int y = inside.top; y < inside.top + inside.height; ++y)
    std::fill(Row(y) + inside.left, Row(y) + inside.left + inside.width, colour);
}

}  // namespace pz
