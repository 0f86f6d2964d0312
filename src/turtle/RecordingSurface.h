// A surface that logs every requested line, and passes the requests on to
// another surface when it is given one.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "turtle/Surface.h"

namespace pz {

using Line = std::array<float, 4>;  // x1, y1, x2, y2 in user units

// The most lines a drawing's log keeps (16 bytes each, 64 MB), in memory or
// in a file: a program that draws forever must eat neither memory nor disk.
// Beyond it every host says the lines are not all there (no SVG, no
// "lines"), while the image goes on.
inline constexpr std::size_t kMaxKeptLines = 4'000'000;

class RecordingSurface : public Surface {
 public:
  explicit RecordingSurface(Surface* next = nullptr) : next_(next) {}

  void DrawLine(float x1, float y1, float x2, float y2) override {
    lines_.push_back({x1, y1, x2, y2});
    if (next_) next_->DrawLine(x1, y1, x2, y2);
  }
  void FillRect(float x1, float y1, float x2, float y2, Rgb colour) override {
    ++fills_;
    if (next_) next_->FillRect(x1, y1, x2, y2, colour);
  }
  void Refresh() override {
    ++refreshes_;
    if (next_) next_->Refresh();
  }
  PixelImage Snapshot() const override { return next_ ? next_->Snapshot() : PixelImage{}; }

  const std::vector<Line>& Lines() const { return lines_; }
  std::size_t Fills() const { return fills_; }
  std::size_t Refreshes() const { return refreshes_; }

 private:
  Surface* next_;
  std::vector<Line> lines_;
  std::size_t fills_ = 0;
  std::size_t refreshes_ = 0;
};

}  // namespace pz
