// The drawing area's persistent image: everything drawn goes into a plain
// pixel buffer, from which a host paints the screen or writes a file.
#pragma once

#include "turtle/PixelImage.h"
#include "turtle/Surface.h"

namespace pz {

class ImageSurface : public Surface {
 public:
  // A white image of the given pixel size showing the user range `scale`.
  explicit ImageSurface(int width = kAreaWidth, int height = kAreaHeight, Scale scale = {});

  // Maps the interior onto new user ranges; what is drawn stays.
  void SetScale(const Scale& scale) { scale_ = scale; }
  const Scale& UserRange() const { return scale_; }

  // Lines are drawn with exact pixel arithmetic: each end point lies in the
  // pixel that contains it, and each column (or row, for steep lines) between
  // them gets the pixel nearest the line. Only visible pixels are visited.
  void DrawLine(float x1, float y1, float x2, float y2) override;
  // Paints every pixel that the rectangle touches.
  void FillRect(float x1, float y1, float x2, float y2, Rgb colour) override;
  void Refresh() override { refreshRequested_ = true; }
  PixelImage Snapshot() const override { return image_; }

  // The pixels that FillRect paints for the rectangle between two opposite
  // corners in user units, clipped to the image (empty when none).
  PixelRect PixelsOf(float x1, float y1, float x2, float y2) const;
  // Paints `area`'s pixels inside the image and counts them as changed.
  void FillPixels(const PixelRect& area, Rgb colour);

  // The pixels; they stay at the same place in memory for the surface's life.
  const PixelImage& Image() const { return image_; }

  // The pixels changed since the last call, and whether a refresh was asked
  // for; both are forgotten.
  PixelRect TakeDirty();
  bool TakeRefresh();

 private:
  PixelMap pixels() const { return {scale_, image_.Width(), image_.Height()}; }

  PixelImage image_;
  Scale scale_;
  PixelRect dirty_;
  bool refreshRequested_ = false;
};

}  // namespace pz
