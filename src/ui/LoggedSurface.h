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
    if (count_ >= kMaxLines) {
      complete_ = false;
      return;
    }
    if (chunks_.empty() || chunks_.back().size() == kChunkLines) chunks_.emplace_back().reserve(kChunkLines);
    chunks_.back().push_back({x1, y1, x2, y2});
    ++count_;
  }
  void FillRect(float x1, float y1, float x2, float y2, Rgb colour) override {
    image_.FillRect(x1, y1, x2, y2, colour);
  }
  void Refresh() override { image_.Refresh(); }
  PixelImage Snapshot() const override { return image_.Snapshot(); }

  // The pixels at the area's size.
  const PixelImage& Image() const { return image_.Image(); }
  // The pixels changed since the last call; they are forgotten.
  PixelRect TakeDirty() { return image_.TakeDirty(); }

  // Forgets the lines, as the whole area has been painted over.
  void ForgetLines() {
    chunks_ = {};
    count_ = 0;
    complete_ = true;
  }
  std::size_t LineCount() const { return count_; }
  // The lines in the order drawn, as one list (for saving).
  std::vector<Line> Lines() const {
    std::vector<Line> all;
    all.reserve(count_);
    for (const std::vector<Line>& chunk : chunks_) all.insert(all.end(), chunk.begin(), chunk.end());
    return all;
  }
  // False when lines were drawn beyond the log's limit since the last clear.
  bool Complete() const { return complete_; }

 private:
  // Lines are kept in chunks that are never moved, so a long run does not
  // copy its log again and again as it grows.
  static constexpr std::size_t kChunkLines = 4096;
  ImageSurface& image_;
  std::vector<std::vector<Line>> chunks_;
  std::size_t count_ = 0;
  bool complete_ = true;
};

}  // namespace pz
