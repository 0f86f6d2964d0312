// The persistent image: coordinate system, lines, clipping, clearing.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "turtle/ImageSurface.h"
#include "turtle/PixelFloor.h"

namespace pz {
namespace {

int blackPixels(const PixelImage& image) {
  int n = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) n += image.Pixel(x, y) == PixelImage::kBlack;
  return n;
}

bool black(const ImageSurface& s, int x, int y) { return s.Image().Pixel(x, y) == PixelImage::kBlack; }

TEST(ImageSurface, StartsWhiteAtTheAreasSize) {
  ImageSurface s;
  EXPECT_EQ(s.Image().Width(), 429);
  EXPECT_EQ(s.Image().Height(), 197);
  EXPECT_EQ(blackPixels(s.Image()), 0);
  PixelImage b = s.Snapshot();
  EXPECT_EQ(b.Width(), 429);
  EXPECT_EQ(b.Height(), 197);
  EXPECT_EQ(b.Pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(b.Pixel(428, 196), 0xFFFFFFFFu);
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
  EXPECT_TRUE(outside.TakeDirty().Empty());
}

// The drawing rule written out plainly: the two end points floored to
// pixels, and along the longer axis each pixel of the visible range with the
// other coordinate rounded from the line through them. Returns the changed
// rectangle.
PixelRect referenceLine(PixelImage& image, Scale scale, float x1, float y1, float x2, float y2) {
  auto px = [&](float x) { return std::floor((double(x) - scale.left) * image.Width() / scale.width); };
  auto py = [&](float y) { return std::floor((double(y) - scale.top) * image.Height() / scale.height); };
  double ax = px(x1), ay = py(y1), bx = px(x2), by = py(y2);
  double dx = bx - ax, dy = by - ay;
  bool steep = std::fabs(dy) > std::fabs(dx);
  double from = std::max(steep ? std::min(ay, by) : std::min(ax, bx), 0.0);
  double to = std::min(steep ? std::max(ay, by) : std::max(ax, bx), double((steep ? image.Height() : image.Width()) - 1));
  PixelRect changed;
  for (long i = long(from); from <= to && i <= long(to); ++i) {
    double minor = steep ? (dy == 0 ? ax : ax + (double(i) - ay) * dx / dy) : (dx == 0 ? ay : ay + (double(i) - ax) * dy / dx);
    double r = std::floor(minor + 0.5);
    if (r < 0 || r > double((steep ? image.Width() : image.Height()) - 1)) continue;
    int x = int(steep ? long(r) : i), y = int(steep ? i : long(r));
    image.SetPixel(x, y, PixelImage::kBlack);
    changed = changed.United({x, y, 1, 1});
  }
  return changed;
}

TEST(ImageSurface, DrawsEveryLineAsThePlainRuleDoes) {
  ImageSurface s;
  PixelImage expected(429, 197);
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
    PixelRect want = referenceLine(expected, Scale{}, c[0], c[1], c[2], c[3]);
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
  EXPECT_EQ(s.TakeDirty(), (PixelRect{0, 0, 429, 197}));
}

TEST(ImageSurface, FillsEveryPixelARectangleTouches) {
  struct Case {
    float x1, y1, x2, y2;
    PixelRect pixels;
  } cases[] = {
      {0, 0, 0, 0, {214, 98, 1, 1}},                  // a point: its pixel
      {140, -30, 0, 0, {214, 98, 11, 2}},             // corners in either order
      {-5000, 2000, -2980, 1480, {0, 0, 2, 1}},       // beyond the top left corner
      {2990, -1490, 9000, -9000, {427, 195, 2, 2}},   // beyond the bottom right corner
      {3100, 0, 4000, 100, {}},                       // wholly outside
  };
  for (const Case& c : cases) {
    ImageSurface s;
    EXPECT_EQ(s.PixelsOf(c.x1, c.y1, c.x2, c.y2), c.pixels) << c.x1 << ' ' << c.y1;
    s.FillRect(c.x1, c.y1, c.x2, c.y2, Rgb{10, 20, 30});
    EXPECT_EQ(s.TakeDirty(), c.pixels) << c.x1 << ' ' << c.y1;
    PixelImage expected(429, 197);
    expected.Fill(c.pixels, 0xFF0A141Eu);
    EXPECT_EQ(s.Image(), expected) << c.x1 << ' ' << c.y1;
  }
}

TEST(PixelRect, UnitesAndIntersects) {
  PixelRect a{2, 3, 4, 5}, b{5, 1, 10, 3}, none;
  EXPECT_EQ(a.United(b), (PixelRect{2, 1, 13, 7}));
  EXPECT_EQ(a.United(none), a);
  EXPECT_EQ(none.United(a), a);
  EXPECT_EQ(a.Intersected(b), (PixelRect{5, 3, 1, 1}));
  EXPECT_TRUE(a.Intersected(PixelRect{6, 0, 3, 3}).Empty());  // side by side
  EXPECT_TRUE(a.Intersected(none).Empty());
}

TEST(ImageSurface, ReportsWhatChanged) {
  ImageSurface s;
  s.DrawLine(0, 0, 140, 0);
  PixelRect dirty = s.TakeDirty();
  EXPECT_EQ(dirty, (PixelRect{214, 98, 11, 1}));
  EXPECT_TRUE(s.TakeDirty().Empty());
  EXPECT_FALSE(s.TakeRefresh());
  s.Refresh();
  EXPECT_TRUE(s.TakeRefresh());
}

TEST(ImageSurface, ACopyOfTheImageKeepsWhatItShowed) {
  ImageSurface s;
  PixelImage copy = s.Image();
  s.DrawLine(0, 0, 0, 0);
  EXPECT_EQ(blackPixels(copy), 0);
  EXPECT_EQ(blackPixels(s.Image()), 1);
}

// The same value as std::floor, NaN for NaN, at the edges of exactness and
// for doubles of every exponent.
TEST(FloorOf, AgreesWithTheLibrarysFloor) {
  const double big = 4503599627370496.0;  // 2^52: from here on every double is whole
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double cases[] = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 0.49999999999999994, -0.49999999999999994,
                          big, -big, big - 0.5, -big + 0.5, std::nextafter(big, 0.0), -std::nextafter(big, 0.0),
                          big * 2, -big * 2, 9.3e18, -9.3e18, 1e300, -1e300, 5e-324, -5e-324, inf, -inf,
                          std::numeric_limits<double>::quiet_NaN()};
  for (double x : cases) {
    if (std::isnan(x)) EXPECT_TRUE(std::isnan(FloorOf(x)));
    else EXPECT_EQ(FloorOf(x), std::floor(x)) << x;
  }
  std::mt19937_64 random(52);
  for (int i = 0; i < 1'000'000; ++i) {
    double x = std::bit_cast<double>(random());
    if (std::isnan(x)) continue;
    ASSERT_EQ(FloorOf(x), std::floor(x)) << x;
    double y = std::ldexp(double(random() >> 11) / double(1ull << 53) - 0.5, int(random() % 120));  // near 0..2^119
    ASSERT_EQ(FloorOf(y), std::floor(y)) << y;
  }
}

}  // namespace
}  // namespace pz
