// The persistent image: coordinate system, lines, clipping, clearing.
#include <gtest/gtest.h>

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
