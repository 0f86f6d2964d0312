// floor-draw SEGMENTS: what drawing costs with no interpretation around it:
// SEGMENTS one-pixel black lines drawn one by one with QPainter (antialiasing
// off) into a white 429 x 197 QImage. The lines are those of the segments
// benchmark: the turtle goes 100 units and turns by 91 degrees each time,
// mapped onto the pixels as the drawing area maps its user range. It prints
// nothing; bench/run times it from outside, against SEGMENTS 0.
#include <QImage>
#include <QPainter>
#include <QPen>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

constexpr int kWidth = 429, kHeight = 197;
constexpr double kLeft = -2994, kTop = 1493, kRangeWidth = 6001, kRangeHeight = -3001;
constexpr double kRadiansPerDegree = 3.1415926 / 180;

// A whole number of 0 or more read from `text`, or -1 when it is not one.
long countOf(std::string_view text) {
  long value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= 0 ? value : -1;
}

// A point in user units as a pixel position of the image.
QPointF toPixel(double x, double y) {
  return {(x - kLeft) * kWidth / kRangeWidth, (y - kTop) * kHeight / kRangeHeight};
}

// Draws the segments; the image is returned so that the work is not dropped.
QImage draw(long segments) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Qt::black, 1));
  double x = 0, y = 0, heading = 0;
  for (long i = 0; i < segments; ++i) {
    double nx = x + 100 * std::sin(heading * kRadiansPerDegree);
    double ny = y + 100 * std::cos(heading * kRadiansPerDegree);
    painter.drawLine(toPixel(x, y), toPixel(nx, ny));
    x = nx, y = ny, heading = std::fmod(heading + 91, 360);
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  long segments = argc == 2 ? countOf(argv[1]) : -1;
  if (segments < 0) {
    std::fprintf(stderr, "usage: floor-draw SEGMENTS\n");
    return 2;
  }
  QImage image = draw(segments);
  return image.pixel(0, 0) == 0x12345678 ? 1 : 0;  // reads the result
}
