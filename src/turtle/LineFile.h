// A surface that keeps every requested line in a file rather than in memory,
// so a program that draws forever costs disk, not memory; the requests are
// passed on to another surface.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "turtle/RecordingSurface.h"
#include "turtle/Surface.h"
#include "turtle/Svg.h"

namespace pz {

class LineFile : public Surface {
 public:
  // Lines go to `path`, a new file of the caller's private folder, up to
  // `maxLines` of them.
  LineFile(std::string path, Surface* next, std::size_t maxLines = kMaxKeptLines);
  // Closes and removes the file.
  ~LineFile() override;
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  // Makes the file (it must not exist yet). False, with Error() set, when it
  // cannot be made; lines are then counted but not kept.
  bool Open();

  void DrawLine(float x1, float y1, float x2, float y2) override;
  void FillRect(float x1, float y1, float x2, float y2, Rgb colour) override;
  void Refresh() override;
  PixelImage Snapshot() const override;

  const std::string& Path() const { return path_; }
  // Lines requested so far.
  std::size_t Count() const { return count_; }
  // The most lines the file keeps.
  std::size_t MaxLines() const { return maxLines_; }
  // True once more lines were requested than the file keeps: the first
  // MaxLines() are there, the file grows no further, and walking it reports
  // EFBIG.
  bool Overflowed() const { return count_ > maxLines_; }
  // 0, or the errno value of the first failure to keep a line (the disk
  // full): the file then misses lines, and walking it reports the error.
  int Error() const { return error_; }

  // Walks every line in the order drawn. Returns 0, or the error that lost
  // lines (EFBIG past MaxLines()) or that stopped the reading.
  int ForEach(const LineVisitor& visit);
  LineSource Source() {
    return [this](const LineVisitor& visit) { return ForEach(visit); };
  }

 private:
  bool flush();

  std::string path_;
  Surface* next_;
  int fd_ = -1;
  int error_ = 0;
  std::size_t count_ = 0;
  std::size_t maxLines_;
  std::vector<Line> buffer_;  // lines not yet written, at most kBufferLines
};

}  // namespace pz
