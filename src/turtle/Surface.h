// The drawing area as the turtle commands see it.
#pragma once

#include <cstdint>

#include "turtle/PixelImage.h"

namespace pz {

struct Rgb {
  std::uint8_t red = 255, green = 255, blue = 255;
};

// The user coordinate system of the drawing area: the interior maps onto
// these ranges whatever its pixel size. A negative height makes y grow upward.
struct Scale {
  float left = -2994.0f;
  float top = 1493.0f;
  float width = 6001.0f;
  float height = -3001.0f;
};

// The nominal drawing range, which the clear command paints white.
inline constexpr float kRangeLeft = -3000.0f, kRangeTop = 1500.0f;
inline constexpr float kRangeRight = 3000.0f, kRangeBottom = -1500.0f;

// Pixel size of the drawing area's interior in the window.
inline constexpr int kAreaWidth = 429;
inline constexpr int kAreaHeight = 197;

// The one mapping from user units to the pixels of an area of `width` x
// `height` pixels: a user point lies in the pixel that holds (X(x), Y(y)).
// The image draws with it, the SVG writes it as its transform, and the
// turtle over the window's drawing area is placed with it.
struct PixelMap {
  Scale scale;
  int width = kAreaWidth;
  int height = kAreaHeight;

  double X(double x) const { return (x - scale.left) * width / scale.width; }
  double Y(double y) const { return (y - scale.top) * height / scale.height; }
  // The same map as pixel = user * Factor + Offset, the form in which an
  // SVG transform states it.
  double FactorX() const { return width / double(scale.width); }
  double FactorY() const { return height / double(scale.height); }
  double OffsetX() const { return -scale.left * FactorX(); }
  double OffsetY() const { return -scale.top * FactorY(); }
};

class Surface {
 public:
  virtual ~Surface() = default;
  // A solid black line one pixel wide, in user units, clipped at the edges.
  virtual void DrawLine(float x1, float y1, float x2, float y2) = 0;
  // Paints the rectangle between two opposite corners, in user units.
  virtual void FillRect(float x1, float y1, float x2, float y2, Rgb colour) = 0;
  // Shows what has been drawn. A host may gather refreshes into its own
  // repaints; drawing never depends on it.
  virtual void Refresh() = 0;
  // A copy of the drawing at the interior's pixel size.
  virtual PixelImage Snapshot() const = 0;
};

}  // namespace pz
