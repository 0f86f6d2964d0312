// The drawing's lines as an SVG document over the user coordinate range.
#pragma once

#include <string>
#include <vector>

#include "turtle/RecordingSurface.h"
#include "turtle/Surface.h"

namespace pz {

// A white area of `width` x `height` pixels showing `scale`'s user range,
// with every line in black, one pixel wide at that size.
std::string LinesToSvg(const std::vector<Line>& lines, const Scale& scale = {}, int width = kAreaWidth,
                       int height = kAreaHeight);

// The shortest text that reads back as the same single-precision value.
std::string ShortestFloat(float value);

}  // namespace pz
