// The one mapping from user units to pixels: the image paints the pixel it
// names, and the SVG's transform is the same map, number for number.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>

#include "turtle/ImageSurface.h"
#include "turtle/Svg.h"

namespace pz {
namespace {

TEST(PixelMap, TheImageAndTheSvgShareIt) {
  struct Area { Scale scale; int width, height; } areas[] = {
      {{}, kAreaWidth, kAreaHeight},
      {{}, 2 * kAreaWidth, 2 * kAreaHeight},
      {{.left = -10, .top = 10, .width = 20, .height = -20}, 50, 40},
  };
  const float points[][2] = {{0, 0}, {1000, -500}, {-2994, 1493}, {3006.9f, -1507.9f}, {-1.25f, 3.5f}, {7.3f, -9.9f}};
  for (const Area& area : areas) {
    const PixelMap map{area.scale, area.width, area.height};
    for (const auto& p : points) {
      int column = int(std::floor(map.X(p[0]))), row = int(std::floor(map.Y(p[1])));
      if (column < 0 || column >= area.width || row < 0 || row >= area.height) continue;
      SCOPED_TRACE(std::to_string(p[0]) + "," + std::to_string(p[1]) + " on " + std::to_string(area.width));
      ImageSurface image(area.width, area.height, area.scale);
      image.DrawLine(p[0], p[1], p[0], p[1]);
      EXPECT_EQ(image.Image().Pixel(column, row), PixelImage::kBlack);
    }
    std::string svg = LinesToSvg({}, area.scale, area.width, area.height);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg, m, std::regex("transform=\"matrix\\(([^)]*)\\)\"")));
    double a, b, c, d, e, f;
    ASSERT_EQ(std::sscanf(m[1].str().c_str(), "%lf %lf %lf %lf %lf %lf", &a, &b, &c, &d, &e, &f), 6);
    // The stroke is centred half a pixel on, in the pixel whose centre it covers.
    EXPECT_EQ(a, map.FactorX());
    EXPECT_EQ(d, map.FactorY());
    EXPECT_EQ(e, 0.5 + map.OffsetX());
    EXPECT_EQ(f, 0.5 + map.OffsetY());
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
  }
}

}  // namespace
}  // namespace pz
