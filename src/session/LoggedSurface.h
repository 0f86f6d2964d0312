// The window's drawing surface: everything goes into the persistent image, and
// the lines drawn since the area was last cleared are kept, so the drawing can
// also be saved as SVG. On a screen of more device pixels than logical ones,
// every line also goes into an image at the screen's resolution, which the
// drawing area shows instead: the same lines, one device pixel wide.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "turtle/ImageSurface.h"
#include "turtle/RecordingSurface.h"
#include "turtle/RecordingSurface.h"

namespace pz {

class LoggedSurface : public Surface {
 public:
  // Lines kept at most (16 bytes each); a program that draws forever must not
  // eat the memory. Beyond it the log is marked incomplete.
  static constexpr std::size_t kMaxLines = kMaxKeptLines;

  explicit LoggedSurface(ImageSurface& image) : image_(image) {}

  void DrawLine(float x1, float y1, float x2, float y2) override;
  // Paints the image's pixels of the rectangle, and at the screen's
  // resolution exactly the device pixels that cover them.
  void FillRect(float x1, float y1, float x2, float y2, Rgb colour) override;
  // Paints the image's pixels `area` (and the device pixels that cover
  // them), as a host puts back a drawing it kept: the log of lines no
  // longer holds the whole drawing, and is marked incomplete.
  void PutPixels(const PixelRect& area, Rgb colour);
  void Refresh() override { image_.Refresh(); }
  PixelImage Snapshot() const override { return image_.Snapshot(); }

  // The pixels at the area's size: what is copied, saved and compared.
  const PixelImage& Image() const { return image_.Image(); }
  // The area's pixels changed since the last call, in either image; they are
  // forgotten.
  PixelRect TakeDirty();

  // Device pixels per logical pixel of the screen the area is shown on.
  // Above 1 the lines are drawn into an image of as many more pixels too; a
  // new ratio draws that image again from the log or, when the log does not
  // hold the whole drawing, starts it from the area's image enlarged. At 1
  // (or below) there is no such image. Returns whether anything changed.
  bool SetDeviceRatio(double ratio);
  double DeviceRatio() const { return ratio_; }
  // The image at the screen's resolution, or nothing at ratio 1. Its pixels
  // stay in place until the next SetDeviceRatio that changes the ratio.
  const PixelImage* DeviceImage() const { return device_ ? &device_->Image() : nullptr; }

  // Forgets the lines, as the whole area has been painted over.
  void ForgetLines();
  std::size_t LineCount() const { return count_; }
  // The lines in the order drawn, as one list (for saving).
  std::vector<Line> Lines() const;
  // Hands the lines to `visit` in the order drawn, without a copy, until it
  // returns false.
  template <class Visit>
  void ForEachLine(Visit&& visit) const {
    for (const std::vector<Line>& chunk : chunks_)
      for (const Line& line : chunk)
        if (!visit(line)) return;
  }
  // False when lines were drawn beyond the log's limit since the last clear.
  bool Complete() const { return complete_; }

 private:
  void logLine(const Line& line);
  void redrawDevice();
  void enlargeIntoDevice();
  PixelRect toDevice(const PixelRect& area) const;
  PixelRect toArea(const PixelRect& device) const;

  // Lines are kept in chunks that are never moved, so a long run does not
  // copy its log again and again as it grows.
  static constexpr std::size_t kChunkLines = 4096;
  ImageSurface& image_;
  std::vector<std::vector<Line>> chunks_;
  std::size_t count_ = 0;
  bool complete_ = true;
  bool filled_ = false;  // a fill since the lines were last forgotten: the log alone no longer redraws
  double ratio_ = 1;
  std::optional<ImageSurface> device_;
};

}  // namespace pz
