// The drawing area's persistent image: everything drawn goes into an
// off-screen image, from which a host paints the screen.
#pragma once

#include <QImage>
#include <QRect>

#include "turtle/Surface.h"

namespace pz {

class ImageSurface : public Surface {
 public:
  // A white image of the given pixel size showing the user range `scale`.
  explicit ImageSurface(int width = kAreaWidth, int height = kAreaHeight, Scale scale = {});

  // Maps the interior onto new user ranges; what is drawn stays.
  void SetScale(const Scale& scale) { scale_ = scale; }

  // Lines are drawn with exact pixel arithmetic: each end point lies in the
  // pixel that contains it, and each column (or row, for steep lines) between
  // them gets the pixel nearest the line. Only visible pixels are visited.
  void DrawLine(float x1, float y1, float x2, float y2) override;
  // Paints every pixel that the rectangle touches.
  void FillRect(float x1, float y1, float x2, float y2, Rgb colour) override;
  void Refresh() override { refreshRequested_ = true; }
  Bitmap Snapshot() const override;

  const QImage& Image() const { return image_; }

  // The pixels changed since the last call, and whether a refresh was asked
  // for; both are forgotten.
  QRect TakeDirty();
  bool TakeRefresh();

 private:
  double toPixelX(float x) const;
  double toPixelY(float y) const;

  QImage image_;
  int width_, height_;  // the image's, which never change
  Scale scale_;
  QRect dirty_;
  bool refreshRequested_ = false;
};

}  // namespace pz
