#include "turtle/Svg.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>

namespace pz {
namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;  // what the writer gathers before it hands bytes on

// The shortest text that reads back as the same double.
std::string shortestDouble(double value) {
  std::array<char, 32> buf;
  auto result = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  return std::string(buf.data(), result.ptr);
}

// The document's head: its size, a white ground, and the group that maps
// user units onto pixels. A user point lies in the pixel that contains it, as
// in the image; the map ends half a pixel further on, so a line one pixel
// wide covers the centres of exactly the pixels the image paints. The stroke
// is one pixel in the direction where a user unit is larger (a pixel is
// about 14 units wide and 15 high), so no line falls between pixel centres.
std::string svgHead(const Scale& scale, int width, int height) {
  const PixelMap map{scale, width, height};
  double sx = map.FactorX(), sy = map.FactorY();
  double stroke = std::max(std::fabs(1 / sx), std::fabs(1 / sy));
  std::string w = std::to_string(width), h = std::to_string(height);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
         " " + h + "\" preserveAspectRatio=\"none\">\n<rect width=\"" + w + "\" height=\"" + h +
         "\" fill=\"#ffffff\"/>\n<g transform=\"matrix(" + shortestDouble(sx) + " 0 0 " + shortestDouble(sy) + " " +
         shortestDouble(0.5 + map.OffsetX()) + " " + shortestDouble(0.5 + map.OffsetY()) +
         ")\" stroke=\"#000000\" stroke-width=\"" + shortestDouble(stroke) +
         "\" stroke-linecap=\"square\" shape-rendering=\"crispEdges\" fill=\"none\">\n";
}

// Appends one line element; a zero stays "0", never "-0".
void appendLine(std::string& out, const Line& l) {
  auto number = [&out](const char* name, float v) {
    out += name;
    out += ShortestFloat(v == 0 ? 0.0f : v);
    out += '"';
  };
  number("<line x1=\"", l[0]);
  number(" y1=\"", l[1]);
  number(" x2=\"", l[2]);
  number(" y2=\"", l[3]);
  out += "/>\n";
}

}  // namespace

std::string ShortestFloat(float value) {
  std::array<char, 32> buf;
  auto result = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  return std::string(buf.data(), result.ptr);
}

int WriteSvg(const LineSource& lines, const ByteSink& sink, const Scale& scale, int width, int height) {
  std::string chunk = svgHead(scale, width, height);
  bool sinkOk = true;
  int error = lines([&](const Line& line) {
    appendLine(chunk, line);
    if (chunk.size() < kChunkBytes) return true;
    sinkOk = sink(chunk);
    chunk.clear();
    return sinkOk;
  });
  if (!sinkOk) return EIO;
  if (error != 0) return error;
  chunk += "</g>\n</svg>\n";
  return sink(chunk) ? 0 : EIO;
}

LineSource LinesOf(const std::vector<Line>& lines) {
  return [&lines](const LineVisitor& visit) {
    for (const Line& line : lines)
      if (!visit(line)) break;
    return 0;
  };
}

std::string LinesToSvg(const std::vector<Line>& lines, const Scale& scale, int width, int height) {
  std::string out;
  WriteSvg(LinesOf(lines), [&out](std::string_view bytes) {
    out += bytes;
    return true;
  }, scale, width, height);
  return out;
}

}  // namespace pz
