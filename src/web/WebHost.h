// The browser's host of the interpreter: one run at a time over a drawing
// that persists across runs, a store in the module's in-memory file system,
// and the texts of the panel, driven by the page's worker through the
// module's exports (Entry.cpp).
//
// Invariant: the host is idle, running or held. Only Start and StepOne leave
// idle; a run ends (end of file, end, a failure, Stop) back in idle with the
// key that ended it; every state is the host's, none is kept by the page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Key.h"
#include "engine/Interpreter.h"
#include "engine/Panel.h"
#include "turtle/ImageSurface.h"
#include "turtle/RecordingSurface.h"
#include "vars/VariableStore.h"

namespace pz {

// The drawing: every line into the image and, up to kMaxLines, into a log
// for SVG and JSON; past it the log is marked incomplete, as memory in the
// browser is bounded.
class WebSurface : public Surface {
 public:
  static constexpr std::size_t kMaxLines = kMaxKeptLines;  // 16 bytes each
  void DrawLine(float x1, float y1, float x2, float y2) override {
    image_.DrawLine(x1, y1, x2, y2);
    if (lines_.size() < kMaxLines) lines_.push_back({x1, y1, x2, y2});
    else complete_ = false;
  }
  void FillRect(float x1, float y1, float x2, float y2, Rgb colour) override { image_.FillRect(x1, y1, x2, y2, colour); }
  void Refresh() override { image_.Refresh(); }
  PixelImage Snapshot() const override { return image_.Snapshot(); }
  ImageSurface& Image() { return image_; }
  const std::vector<Line>& Lines() const { return lines_; }
  bool Complete() const { return complete_; }
  void ForgetLines() {
    lines_.clear();
    lines_.shrink_to_fit();
    complete_ = true;
  }

 private:
  ImageSurface image_;
  std::vector<Line> lines_;
  bool complete_ = true;
};

enum class RunState { idle, running, held };

class WebHost {
 public:
  // The store lives in `storeFolder` of the module's file system.
  explicit WebHost(std::string storeFolder);

  // Starts a run of the program's bytes (UTF-8, or Shift_JIS), named `name`
  // in messages: none when it goes on, else the key that kept it from starting.
  Key Start(std::string bytes, std::string_view name);
  // Runs statements of a running run for about `nanoseconds` and at most
  // `statements` of them (0: no limit; a slow pace runs one at a time), and
  // at most `maxSteps` of the run in all (0: no limit; past it the run ends
  // stopped, as pz-run --max-steps does). Returns the key that ended the
  // run, or none while it goes on. A held run is left as it is.
  Key Batch(std::int64_t nanoseconds, long statements, long maxSteps);
  // Holds a running run before its next statement.
  void Hold();
  // Lets a held run go on.
  void Resume();
  // One statement of a held run, or of a new one started on `bytes` when
  // idle (held before its first statement then, having run it): the key
  // that ended the run, or none while it stays held.
  Key StepOne(std::string bytes, std::string_view name);
  // Ends a run after the current statement: stopped, or none when idle.
  Key Stop();
  // Runs the command display's text as one statement.
  Key Single();
  // Paints the drawing white and forgets its lines.
  void Clear();

  RunState State() const { return state_; }
  Key LastKey() const { return lastKey_; }
  TextPanel& Panel() { return panel_; }
  Interpreter& Run() { return run_; }
  VariableStore& Store() { return store_; }
  WebSurface& Drawing() { return surface_; }
  // The page's state as JSON: fields, state, key, message, steps, lines,
  // hint and warnings.
  std::string StateJson();
  // pz-run's JSON object for the run that ended with `key`.
  std::string RunJson(Key key);

 private:
  Key end(Key key);
  Key finishOrHold(Key key);

  TextPanel panel_;
  WebSurface surface_;
  VariableStore store_;
  Interpreter run_;
  RunState state_ = RunState::idle;
  Key lastKey_ = Key::none;
};

}  // namespace pz
