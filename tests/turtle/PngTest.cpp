// PNG files of the drawing, read back by an independent decoder (Qt's).
#include <gtest/gtest.h>

#include <QImage>
#include <random>

#include "turtle/ImageSurface.h"
#include "turtle/Png.h"

namespace pz {
namespace {

// The decoded file, or a null image when it does not decode.
QImage decode(const std::string& png) {
  return QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
}

// Pixels of three distinct channels each, so that a swapped channel order
// or a lost row shows.
PixelImage colours() {
  PixelImage image(3, 2);
  const std::uint32_t pixels[2][3] = {{0xFF102030u, 0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFEDCBAu, 0xFF000000u}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) image.SetPixel(x, y, pixels[y][x]);
  return image;
}

// The area after many lines and a coloured fill, as a run leaves it.
PixelImage drawing() {
  ImageSurface s;
  std::mt19937 random(7);
  std::uniform_real_distribution<float> near(-3500, 3500);
  for (int i = 0; i < 500; ++i) s.DrawLine(near(random), near(random), near(random), near(random));
  s.FillRect(-1000, 500, 200, -300, Rgb{12, 200, 99});
  return s.Image();
}

TEST(Png, DecodesToTheSamePixels) {
  struct Case {
    const char* name;
    PixelImage image;
  } cases[] = {
      {"white area", PixelImage(429, 197)},
      {"drawing", drawing()},
      {"channels", colours()},
      {"one black pixel", PixelImage(1, 1, PixelImage::kBlack)},
      {"one long row", PixelImage(5000, 1, 0xFF336699u)},
  };
  for (const Case& c : cases) {
    std::optional<std::string> png = EncodePng(c.image);
    ASSERT_TRUE(png) << c.name;
    EXPECT_EQ(png->substr(0, 8), "\x89PNG\r\n\x1a\n") << c.name;
    QImage read = decode(*png);
    ASSERT_EQ(read.width(), c.image.Width()) << c.name;
    ASSERT_EQ(read.height(), c.image.Height()) << c.name;
    EXPECT_FALSE(read.hasAlphaChannel()) << c.name;
    int differing = 0;
    for (int y = 0; y < read.height(); ++y)
      for (int x = 0; x < read.width(); ++x) differing += read.pixel(x, y) != c.image.Pixel(x, y);
    EXPECT_EQ(differing, 0) << c.name;
  }
}

// Each pixel of the enlarged file is the pixel of its block's source, at
// every scale a class's pictures take.
TEST(Png, AScaledFileRepeatsEachPixelAsABlock) {
  const PixelImage images[] = {colours(), drawing()};
  for (const PixelImage& image : images)
    for (int scale : {2, 3, 8}) {
      std::optional<std::string> png = EncodePng(image, scale);
      ASSERT_TRUE(png) << scale;
      QImage read = decode(*png);
      ASSERT_EQ(read.width(), image.Width() * scale);
      ASSERT_EQ(read.height(), image.Height() * scale);
      int differing = 0;
      for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x) differing += read.pixel(x, y) != image.Pixel(x / scale, y / scale);
      EXPECT_EQ(differing, 0) << scale;
    }
}

TEST(Png, AnImageOfNoPixelsHasNoFile) {
  EXPECT_FALSE(EncodePng(PixelImage()));
  EXPECT_FALSE(EncodePng(PixelImage(2, 2), 0));
}

}  // namespace
}  // namespace pz
