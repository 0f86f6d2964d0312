// The persistent image: coordinate system, lines, clipping, clearing.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "turtle/ImageSurface.h"
#include "turtle/Svg.h"

namespace pz {
namespace {

int blackPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == qRgb(0, 0, 0);
  return n;
}

bool black(const ImageSurface& s, int x, int y) { return s.Image().pixel(x, y) == qRgb(0, 0, 0); }

TEST(ImageSurface, StartsWhiteAtTheAreasSize) {
  ImageSurface s;
  EXPECT_EQ(s.Image().size(), QSize(429, 197));
  EXPECT_EQ(blackPixels(s.Image()), 0);
  Bitmap b = s.Snapshot();
  EXPECT_EQ(b.width, 429);
  EXPECT_EQ(b.pixels.size(), 429u * 197u);
  EXPECT_EQ(b.pixels.front(), 0xFFFFFFFFu);
}

TEST(ImageSurface, MapsUserUnitsOntoPixels) {
  ImageSurface s;
  s.DrawLine(0, 0, 0, 0);  // the origin lies near the middle
  EXPECT_TRUE(black(s, 214, 98));
  s.DrawLine(-2994, 1493, -2994, 1493);  // top left corner
  EXPECT_TRUE(black(s, 0, 0));
  s.DrawLine(3006, -1507, 3006, -1507);  // bottom right corner
  EXPECT_TRUE(black(s, 428, 196));
  EXPECT_EQ(blackPixels(s.Image()), 3);
}

TEST(ImageSurface, DrawsOnePixelWideLinesClippedAtTheEdges) {
  ImageSurface s;
  s.DrawLine(-5000, 0, 5000, 0);  // across and beyond both edges
  EXPECT_EQ(blackPixels(s.Image()), 429);
  ImageSurface v;
  v.DrawLine(0, 3e38f, 0, -3e38f);
  EXPECT_EQ(blackPixels(v.Image()), 197);
  ImageSurface d;
  d.DrawLine(-2994, 1493, 3006, -1507);  // corner to corner: one pixel per column
  EXPECT_EQ(blackPixels(d.Image()), 429);
  ImageSurface outside;
  outside.DrawLine(4000, 0, 5000, 100);
  EXPECT_EQ(blackPixels(outside.Image()), 0);
  EXPECT_TRUE(outside.TakeDirty().isEmpty());
}

// The drawing rule written out plainly: the two end points floored to
// pixels, and along the longer axis each pixel of the visible range with the
// other coordinate rounded from the line through them. Returns the changed
// rectangle.
QRect referenceLine(QImage& image, Scale scale, float x1, float y1, float x2, float y2) {
  auto px = [&](float x) { return std::floor((double(x) - scale.left) * image.width() / scale.width); };
  auto py = [&](float y) { return std::floor((double(y) - scale.top) * image.height() / scale.height); };
  double ax = px(x1), ay = py(y1), bx = px(x2), by = py(y2);
  double dx = bx - ax, dy = by - ay;
  bool steep = std::fabs(dy) > std::fabs(dx);
  double from = std::max(steep ? std::min(ay, by) : std::min(ax, bx), 0.0);
  double to = std::min(steep ? std::max(ay, by) : std::max(ax, bx), double((steep ? image.height() : image.width()) - 1));
  QRect changed;
  for (long i = long(from); from <= to && i <= long(to); ++i) {
    double minor = steep ? (dy == 0 ? ax : ax + (double(i) - ay) * dx / dy) : (dx == 0 ? ay : ay + (double(i) - ax) * dy / dx);
    double r = std::floor(minor + 0.5);
    if (r < 0 || r > double((steep ? image.width() : image.height()) - 1)) continue;
    int x = int(steep ? long(r) : i), y = int(steep ? i : long(r));
    image.setPixel(x, y, qRgb(0, 0, 0));
    changed |= QRect(x, y, 1, 1);
  }
  return changed;
}

TEST(ImageSurface, DrawsEveryLineAsThePlainRuleDoes) {
  ImageSurface s;
  QImage expected(429, 197, QImage::Format_RGB32);
  expected.fill(Qt::white);
  std::mt19937 random(2024);
  std::uniform_real_distribution<float> near(-4000, 4000), far(-1e30f, 1e30f);
  std::uniform_int_distribution<int> kind(0, 9);
  for (int n = 1; n <= 6000; ++n) {
    float c[4];
    for (float& v : c) v = kind(random) == 0 ? far(random) : near(random);
    if (kind(random) == 0) c[2] = c[0];  // upright
    if (kind(random) == 0) c[3] = c[1];  // level
    if (kind(random) == 0) c[2] = c[0], c[3] = c[1];  // a point
    s.TakeDirty();
    s.DrawLine(c[0], c[1], c[2], c[3]);
    QRect want = referenceLine(expected, Scale{}, c[0], c[1], c[2], c[3]);
    ASSERT_EQ(s.TakeDirty(), want) << c[0] << ' ' << c[1] << ' ' << c[2] << ' ' << c[3];
    if (n % 1000 == 0) {
      ASSERT_EQ(s.Image(), expected) << n;
    }
  }
}

TEST(ImageSurface, ClearingPaintsTheNominalRangeWhite) {
  ImageSurface s;
  s.DrawLine(-5000, 1600, 5000, -1600);
  s.DrawLine(-2994, 1493, 3006, 1493);
  s.FillRect(kRangeLeft, kRangeTop, kRangeRight, kRangeBottom, Rgb{});
  EXPECT_EQ(blackPixels(s.Image()), 0);  // the range covers every pixel at this size
  EXPECT_EQ(s.TakeDirty(), QRect(0, 0, 429, 197));
}

TEST(ImageSurface, ReportsWhatChanged) {
  ImageSurface s;
  s.DrawLine(0, 0, 140, 0);
  QRect dirty = s.TakeDirty();
  EXPECT_EQ(dirty, QRect(214, 98, 11, 1));
  EXPECT_TRUE(s.TakeDirty().isEmpty());
  EXPECT_FALSE(s.TakeRefresh());
  s.Refresh();
  EXPECT_TRUE(s.TakeRefresh());
}

TEST(ImageSurface, ACopyOfTheImageKeepsWhatItShowed) {
  ImageSurface s;
  QImage copy = s.Image();
  s.DrawLine(0, 0, 0, 0);
  EXPECT_EQ(blackPixels(copy), 0);
  EXPECT_EQ(blackPixels(s.Image()), 1);
}

TEST(Svg, ShowsTheUserRangeWithYUpward) {
  std::string svg = LinesToSvg({{0, 0, 0, 100.5f}});
  EXPECT_NE(svg.find("viewBox=\"-2994 -1493 6001 3001\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"-100.5\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("width=\"429\" height=\"197\""), std::string::npos);
}

}  // namespace
}  // namespace pz
