// The window's drawing surface: everything goes into the persistent image, and
// the lines drawn since the area was last cleared are kept, so the drawing can
// also be saved as SVG.
#pragma once

#include <cstddef>
#include <vector>

#include "turtle/ImageSurface.h"
#include "turtle/RecordingSurface.h"

namespace pz {

class LoggedSurface : public Surface {
 public:
  // Lines kept at most (16 bytes each); a program that draws forever must not
  // eat the memory. Beyond it the log is marked incomplete.
  static constexpr std::size_t kMaxLines = 4'000'000;

  explicit LoggedSurface(ImageSurface& image) : image_(image) {}

  void DrawLine(float x1, float y1, float x2, float y2) override {
    image_.DrawLine(x1, y1, x2, y2);
    if (lines_.size() < kMaxLines) lines_.push_back({x1, y1, x2, y2});
    else complete_ = false;
  }
  void FillRect(float x1, float y1, float x2, float y2, Rgb colour) override {
    image_.FillRect(x1, y1, x2, y2, colour);
  }
  void Refresh() override { image_.Refresh(); }
  Bitmap Snapshot() const override { return image_.Snapshot(); }

  // Forgets the lines, as the whole area has been painted over.
  void ForgetLines() {
    lines_ = {};
    complete_ = true;
  }
  const std::vector<Line>& Lines() const { return lines_; }
  // False when lines were drawn beyond the log's limit since the last clear.
  bool Complete() const { return complete_; }

 private:
  ImageSurface& image_;
  std::vector<Line> lines_;
  bool complete_ = true;
};

}  // namespace pz
