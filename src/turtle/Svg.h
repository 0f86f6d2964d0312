// The drawing's lines as an SVG document of the drawing area's shape.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/ByteSink.h"
#include "turtle/RecordingSurface.h"
#include "turtle/Surface.h"

namespace pz {

// Takes the next line of a drawing; false stops the walk.
using LineVisitor = std::function<bool(const Line& line)>;
// Walks a drawing's lines in the order drawn. Returns 0, or an errno value
// when the lines cannot be read (a line file on a failing disk).
using LineSource = std::function<int(const LineVisitor& visit)>;

// Writes an SVG document of `width` x `height` pixels that shows `scale`'s
// user range on white, every line in black, as the image shows it: the
// document maps user units onto those pixels (y upward), a line is one
// pixel wide and drawn crisp, without anti-aliasing, over the pixels that
// the image paints. The lines keep their user coordinates. Returns 0, or the
// first error of the lines or of the sink.
int WriteSvg(const LineSource& lines, const ByteSink& sink, const Scale& scale = {}, int width = kAreaWidth,
             int height = kAreaHeight);

// The same document, whole, for lines in memory.
std::string LinesToSvg(const std::vector<Line>& lines, const Scale& scale = {}, int width = kAreaWidth,
                       int height = kAreaHeight);

// A source walking the lines of a list.
LineSource LinesOf(const std::vector<Line>& lines);

// The shortest text that reads back as the same single-precision value.
std::string ShortestFloat(float value);

}  // namespace pz
