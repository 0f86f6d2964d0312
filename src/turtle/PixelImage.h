// A picture as plain pixels in memory, the form in which the drawing is kept,
// shown, copied and written out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pz {

// A rectangle of pixels; one of no width or no height is empty.
struct PixelRect {
  int left = 0, top = 0, width = 0, height = 0;

  bool Empty() const { return width <= 0 || height <= 0; }
  // The smallest rectangle holding both; an empty one adds nothing.
  PixelRect United(const PixelRect& other) const;
  // The pixels both hold; empty when they do not meet.
  PixelRect Intersected(const PixelRect& other) const;
  bool operator==(const PixelRect&) const = default;
};

// Pixels row by row from the top left, each a 32-bit 0xAARRGGBB value with
// the alpha always 0xFF. The size is fixed when the image is made, and the
// pixels never move in memory afterwards, so a viewer may keep pointing at them.
class PixelImage {
 public:
  static constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
  static constexpr std::uint32_t kBlack = 0xFF000000u;

  // An image of no pixels.
  PixelImage() = default;
  // An image of `width` x `height` pixels, all of `colour`.
  PixelImage(int width, int height, std::uint32_t colour = kWhite);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // The pixel at column `x`, row `y`; both must lie inside.
  std::uint32_t Pixel(int x, int y) const { return pixels_[index(x, y)]; }
  void SetPixel(int x, int y, std::uint32_t colour) { pixels_[index(x, y)] = colour; }
  // The first pixel of row `y`; the rows follow each other without gaps.
  const std::uint32_t* Row(int y) const { return pixels_.data() + index(0, y); }
  std::uint32_t* Row(int y) { return pixels_.data() + index(0, y); }
  std::size_t BytesPerRow() const { return std::size_t(width_) * sizeof(std::uint32_t); }
  // Paints the part of `area` that lies inside the image.
  void Fill(const PixelRect& area, std::uint32_t colour);

  bool operator==(const PixelImage&) const = default;

 private:
  std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(width_) + std::size_t(x); }

  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace pz
