// The drawing area at the screen's resolution. The suite runs at a device
// pixel ratio of 1, and again with QT_SCALE_FACTOR=2 (tests/ui/CMakeLists.txt),
// where the lines are drawn one device pixel wide and copy and save still
// give the area's 429 x 197 pixels.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <vector>

#include "turtle/ImageSurface.h"
#include "ui/common/ImageView.h"
#include "session/LoggedSurface.h"
#include "ui/UiSupport.h"

namespace pz::test {
namespace {

// Lines of every slope, some running off the area.
const std::string kLines =
    "pen 1\npoint -2900 1400\nrot 90\nrun 5800\nrot 180\nrun 2900\nrot 0\nrun -2800\n"
    "point 0 0\nrot 30\nrun 2500\nrot 200\nrun 4000\nrot 300\nrun 9000\n";

// The drawing area's interior as the area paints it, in device pixels.
QImage shownArea(TestWindow& w) {
  DrawingArea* area = w.Controls().picture1;
  return area->grab(area->contentsRect()).toImage().convertToFormat(QImage::Format_RGB32);
}

bool dark(QRgb pixel) { return qGray(pixel) < 128; }

int darkPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += dark(image.pixel(x, y));
  return n;
}

// Whether every pixel is pure black or pure white: nothing smoothed.
bool blackAndWhiteOnly(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QRgb p = image.pixel(x, y) & 0xFFFFFF;
      if (p != 0 && p != 0xFFFFFF) return false;
    }
  return true;
}

// Which of the area's pixels hold a dark device pixel of `shown`.
std::vector<bool> darkCells(const QImage& shown, double ratio, int width, int height) {
  std::vector<bool> cells(std::size_t(width * height));
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      int cx = std::min(int(x / ratio), width - 1), cy = std::min(int(y / ratio), height - 1);
      if (dark(shown.pixel(x, y))) cells[std::size_t(cy * width + cx)] = true;
    }
  return cells;
}

// Whether a dark pixel lies within one pixel of (x, y).
bool darkNear(const std::function<bool(int, int)>& isDark, int x, int y, int width, int height) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      int nx = x + dx, ny = y + dy;
      if (nx >= 0 && ny >= 0 && nx < width && ny < height && isDark(nx, ny)) return true;
    }
  return false;
}

// Whether `shown` draws the lines of `area` where `area` has them: every dark
// pixel of either lies within one of the area's pixels of a dark one of the other.
bool sameLines(const QImage& shown, double ratio, const QImage& area) {
  int w = area.width(), h = area.height();
  std::vector<bool> cells = darkCells(shown, ratio, w, h);
  auto cellDark = [&](int x, int y) { return bool(cells[std::size_t(y * w + x)]); };
  auto areaDark = [&](int x, int y) { return dark(area.pixel(x, y)); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (cellDark(x, y) && !darkNear(areaDark, x, y, w, h)) return false;
      if (areaDark(x, y) && !darkNear(cellDark, x, y, w, h)) return false;
    }
  return true;
}

TEST(HighDpi, TheAreaShowsTheLinesAtTheScreensResolution) {
  TestWindow w;
  w.Form().show();
  w.RunToEnd(w.Program("p.txt", kLines));
  QImage expected = HeadlessDrawing(kLines);
  double ratio = w.Controls().picture1->devicePixelRatioF();
  QImage shown = shownArea(w);
  if (ratio == 1) {
    EXPECT_TRUE(SamePixels(shown, expected));  // exactly what pz-run draws
    return;
  }
  EXPECT_EQ(shown.size(), QSize(int(std::lround(429 * ratio)), int(std::lround(197 * ratio))));
  EXPECT_TRUE(blackAndWhiteOnly(shown));
  EXPECT_TRUE(sameLines(shown, ratio, expected));
  // One device pixel wide: about `ratio` times the dark pixels of the area's
  // image, where its pixels merely enlarged would give ratio squared.
  int areaDark = darkPixels(expected), shownDark = darkPixels(shown);
  EXPECT_LT(shownDark, 3 * areaDark * ratio / 2) << shownDark << " against " << areaDark;
  EXPECT_GT(shownDark, areaDark * ratio * 3 / 4) << shownDark << " against " << areaDark;
}

// On a real X server: what the screen shows after a run, repainted piece by
// piece as the lines came, is what the area paints at once.
TEST(HighDpi, TheScreenShowsWhatTheAreaPaints) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server";
  TestWindow w;
  w.Form().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.Form()));
  w.RunToEnd(w.Program("p.txt", kLines));
  DrawingArea* area = w.Controls().picture1;
  QImage painted = shownArea(w);
  QRect interior(area->mapTo(&w.Form(), area->contentsRect().topLeft()), area->contentsRect().size());
  QImage screen;
  bool same = WaitFor([&] {
    QPixmap window = w.Form().screen()->grabWindow(w.Form().winId());
    double r = window.devicePixelRatio();
    QRect device(int(std::lround(interior.x() * r)), int(std::lround(interior.y() * r)), painted.width(), painted.height());
    screen = window.toImage().copy(device).convertToFormat(QImage::Format_RGB32);
    return SamePixels(screen, painted);
  }, 3000);
  EXPECT_TRUE(same) << "screen " << screen.width() << "x" << screen.height();
  EXPECT_GT(darkPixels(screen), 0);
}

TEST(HighDpi, ClearWhitensWhatTheAreaShows) {
  TestWindow w;
  w.Form().show();
  w.RunToEnd(w.Program("p.txt", kLines));
  ASSERT_GT(darkPixels(shownArea(w)), 0);
  w.Controls().command3->click();
  EXPECT_EQ(darkPixels(shownArea(w)), 0);
  EXPECT_TRUE(AllWhite(w.Form().Session().Image()));
}

TEST(HighDpi, CopyAndSaveGiveTheAreasPixels) {
  TestWindow w;
  w.Form().show();
  w.RunToEnd(w.Program("p.txt", kLines));
  shownArea(w);  // painted at the screen's ratio first
  QImage expected = HeadlessDrawing(kLines);
  w.Controls().mnPicCopy->trigger();
  QImage copied = QGuiApplication::clipboard()->image();
  EXPECT_EQ(copied.size(), QSize(429, 197));
  EXPECT_TRUE(SamePixels(copied, expected));
  TempFolder out;
  QString png = QString::fromStdString(out.Path() + "/d.png");
  w.Record().saveAnswer = png;
  w.Controls().mnPicSave->trigger();
  EXPECT_EQ(QImage(png).size(), QSize(429, 197));
  EXPECT_TRUE(SamePixels(QImage(png), expected));
}

// The device image itself, at ratios set by hand.
TEST(DeviceImage, IsDrawnAsAnImageOfThatSizeWouldBe) {
  for (double ratio : {2.0, 3.0, 1.5}) {
    ImageSurface area;
    LoggedSurface before(area);
    before.SetDeviceRatio(ratio);  // lines drawn as they come
    ImageSurface area2;
    LoggedSurface after(area2);
    ImageSurface direct(int(std::lround(429 * ratio)), int(std::lround(197 * ratio)));
    for (Surface* s : {static_cast<Surface*>(&before), static_cast<Surface*>(&after), static_cast<Surface*>(&direct)}) {
      s->DrawLine(-2900, 1400, 2900, -1400);
      s->DrawLine(0, -5000, 10, 5000);
      s->DrawLine(-100, 30, 2000, 30);
    }
    after.SetDeviceRatio(ratio);  // drawn again from the log
    ASSERT_NE(before.DeviceImage(), nullptr);
    EXPECT_EQ(*before.DeviceImage(), direct.Image()) << ratio;
    EXPECT_EQ(*after.DeviceImage(), direct.Image()) << ratio;
    EXPECT_EQ(before.Image(), after.Image());
  }
}

TEST(DeviceImage, NoneAtRatioOne) {
  ImageSurface area;
  LoggedSurface s(area);
  EXPECT_EQ(s.DeviceImage(), nullptr);
  EXPECT_FALSE(s.SetDeviceRatio(1));
  EXPECT_TRUE(s.SetDeviceRatio(2));
  EXPECT_NE(s.DeviceImage(), nullptr);
  EXPECT_TRUE(s.SetDeviceRatio(0.5));  // below 1 counts as 1
  EXPECT_EQ(s.DeviceImage(), nullptr);
  EXPECT_EQ(s.DeviceRatio(), 1);
}

// Clearing paints every device pixel of the area's pixels, the last column
// and row too, which lie just outside the nominal range at ratio 2.
TEST(DeviceImage, ClearWhitensEveryDevicePixel) {
  ImageSurface area;
  LoggedSurface s(area);
  s.SetDeviceRatio(2);
  for (float x = -2994; x < 3010; x += 7) s.DrawLine(x, 1500, x, -1510);
  s.FillRect(kRangeLeft, kRangeTop, kRangeRight, kRangeBottom, Rgb{});
  s.ForgetLines();
  EXPECT_EQ(*s.DeviceImage(), PixelImage(858, 394));
  EXPECT_EQ(s.TakeDirty(), (PixelRect{0, 0, 429, 197}));
}

// A drawing the log no longer holds (here: after a coloured fill) is
// enlarged into the device image at a new ratio; later lines are sharp.
TEST(DeviceImage, EnlargesWhatTheLogCannotRedraw) {
  ImageSurface area;
  LoggedSurface s(area);
  s.DrawLine(-2000, 0, 2000, 500);
  s.FillRect(0, 0, 300, -300, Rgb{255, 0, 0});
  s.SetDeviceRatio(2);
  const PixelImage& device = *s.DeviceImage();
  bool enlarged = true;
  for (int y = 0; y < 394; ++y)
    for (int x = 0; x < 858; ++x) enlarged &= device.Pixel(x, y) == s.Image().Pixel(x / 2, y / 2);
  EXPECT_TRUE(enlarged);
  s.TakeDirty();
  s.DrawLine(0, 1000, 1000, 1000);
  ImageSurface sharp(858, 394);
  sharp.DrawLine(0, 1000, 1000, 1000);
  PixelRect line = sharp.TakeDirty();
  EXPECT_EQ(line.height, 1);
  for (int x = line.left; x < line.left + line.width; ++x) EXPECT_EQ(device.Pixel(x, line.top), PixelImage::kBlack);
  EXPECT_EQ(device.Pixel(line.left, line.top + 1), PixelImage::kWhite);
  EXPECT_EQ(s.TakeDirty(), (PixelRect{line.left / 2, line.top / 2, (line.left + line.width + 1) / 2 - line.left / 2, 1}));
}

}  // namespace
}  // namespace pz::test
