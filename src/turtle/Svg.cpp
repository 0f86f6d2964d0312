#include "turtle/Svg.h"

#include <array>
#include <charconv>

namespace pz {
namespace {

// Document y of a user y; a zero stays "0", never "-0".
std::string flipped(float y) { return ShortestFloat(y == 0 ? 0.0f : -y); }

}  // namespace

std::string ShortestFloat(float value) {
  std::array<char, 32> buf;
  auto result = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  return std::string(buf.data(), result.ptr);
}

std::string LinesToSvg(const std::vector<Line>& lines, const Scale& scale, int width, int height) {
  // SVG's y grows downward: the document shows -y, so the top of the range
  // (user y = top) is at document y = -top.
  std::string out;
  out.reserve(256 + lines.size() * 64);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
         std::to_string(height) + "\" viewBox=\"" + ShortestFloat(scale.left) + " " + ShortestFloat(-scale.top) +
         " " + ShortestFloat(scale.width) + " " + ShortestFloat(-scale.height) + "\">\n";
  out += "<rect x=\"" + ShortestFloat(scale.left) + "\" y=\"" + ShortestFloat(-scale.top) + "\" width=\"" +
         ShortestFloat(scale.width) + "\" height=\"" + ShortestFloat(-scale.height) + "\" fill=\"#ffffff\"/>\n";
  out += "<g stroke=\"#000000\" stroke-width=\"1\" shape-rendering=\"crispEdges\" fill=\"none\">\n";
  for (const Line& l : lines) {
    out += "<line x1=\"" + ShortestFloat(l[0]) + "\" y1=\"" + flipped(l[1]) + "\" x2=\"" + ShortestFloat(l[2]) +
           "\" y2=\"" + flipped(l[3]) + "\" vector-effect=\"non-scaling-stroke\"/>\n";
  }
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace pz
