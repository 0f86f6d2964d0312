// The SVG document: the drawing area's shape, user units mapped onto its
// pixels as in the image, written in pieces from any source of lines; and
// the line file that such a source reads from.
#include <gtest/gtest.h>

#include <fstream>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "support/TestSupport.h"
#include "turtle/LineFile.h"
#include "turtle/Svg.h"

namespace pz {
namespace {

// The attribute `name` of the first element `element` in `svg`.
std::string attribute(const std::string& svg, const std::string& element, const std::string& name) {
  std::smatch m;
  std::regex pattern("<" + element + "\\b[^>]*\\s" + name + "=\"([^\"]*)\"");
  return std::regex_search(svg, m, pattern) ? m[1].str() : "(none)";
}

// The pixel a user point lands in through the group's transform, as the
// image's pixel arithmetic finds it.
TEST(Svg, MapsUserUnitsOntoTheAreasPixels) {
  std::string svg = LinesToSvg({{0, 0, 0, 100.5f}});
  EXPECT_EQ(attribute(svg, "svg", "width"), "429");
  EXPECT_EQ(attribute(svg, "svg", "height"), "197");
  EXPECT_EQ(attribute(svg, "svg", "viewBox"), "0 0 429 197");
  EXPECT_EQ(attribute(svg, "svg", "preserveAspectRatio"), "none");
  EXPECT_EQ(attribute(svg, "g", "shape-rendering"), "crispEdges");
  EXPECT_EQ(svg.find("vector-effect"), std::string::npos);
  // One pixel is 6001/429 units wide and 3001/197 high: the stroke is the larger.
  EXPECT_NEAR(std::stod(attribute(svg, "g", "stroke-width")), 3001.0 / 197, 1e-9);
  EXPECT_NE(svg.find("<line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"100.5\"/>"), std::string::npos) << svg;

  double a, b, c, d, e, f;
  ASSERT_EQ(std::sscanf(attribute(svg, "g", "transform").c_str(), "matrix(%lf %lf %lf %lf %lf %lf)", &a, &b, &c, &d,
                        &e, &f), 6);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 0);
  struct Point { float x, y; int column, row; } points[] = {
      {-2994, 1493, 0, 0},      // the top left corner
      {0, 0, 214, 98},          // the origin, where the turtle starts
      {3006.9f, -1507.9f, 428, 196},  // just inside the bottom right
      {700, 0, 264, 98},
  };
  for (const Point& p : points) {
    // The stroke is centred half a pixel on: the pixel whose centre it covers.
    EXPECT_EQ(int(std::floor(a * p.x + e - 0.5)), p.column) << p.x;
    EXPECT_EQ(int(std::floor(d * p.y + f - 0.5)), p.row) << p.y;
  }
}

TEST(Svg, WritesNumbersThatReadBackTheSame) {
  std::string svg = LinesToSvg({{-0.0f, 1.0f / 3, 1e-7f, -2994.5f}});
  EXPECT_NE(svg.find("<line x1=\"0\" y1=\"0.33333334\" x2=\"1e-07\" y2=\"-2994.5\"/>"), std::string::npos) << svg;
  EXPECT_EQ(svg.substr(svg.size() - 12), "</g>\n</svg>\n");
}

// The document goes out in pieces; a failing sink stops the walk, and a
// source that cannot read its lines gives its error.
TEST(Svg, StreamsInPiecesAndReportsFailures) {
  std::vector<Line> many(100000, Line{1, 2, 3, 4});
  std::string whole = LinesToSvg(many), pieces;
  int calls = 0;
  EXPECT_EQ(WriteSvg(LinesOf(many), [&](std::string_view b) { pieces += b; ++calls; return true; }), 0);
  EXPECT_EQ(pieces, whole);
  EXPECT_GT(calls, 10);

  std::size_t visited = 0;
  LineSource counting = [&](const LineVisitor& visit) {
    for (const Line& l : many)
      if (++visited, !visit(l)) break;
    return 0;
  };
  EXPECT_EQ(WriteSvg(counting, [](std::string_view) { return false; }), EIO);
  EXPECT_LT(visited, many.size());
  EXPECT_EQ(WriteSvg([](const LineVisitor&) { return ENOSPC; }, [](std::string_view) { return true; }), ENOSPC);
}

// Lines go to the file as they come and come back in order, however many;
// the file goes when the surface does.
TEST(LineFile, GivesBackEveryLineInOrder) {
  test::TempFolder folder;
  std::string path = folder.Path() + "/lines";
  RecordingSurface next;
  {
    LineFile file(path, &next);
    ASSERT_TRUE(file.Open());
    for (int i = 0; i < 10000; ++i) file.DrawLine(float(i), 1, 2, float(-i));
    std::vector<Line> back;
    EXPECT_EQ(file.ForEach([&](const Line& l) { back.push_back(l); return true; }), 0);
    EXPECT_EQ(back, next.Lines());
    EXPECT_EQ(file.Count(), 10000u);
    file.DrawLine(5, 5, 5, 5);
    back.clear();
    EXPECT_EQ(file.ForEach([&](const Line& l) { back.push_back(l); return true; }), 0);
    EXPECT_EQ(back.size(), 10001u);
    EXPECT_EQ(back.back(), (Line{5, 5, 5, 5}));
    EXPECT_EQ(LinesToSvg(next.Lines()), [&] {
      std::string s;
      WriteSvg(file.Source(), [&](std::string_view b) { s += b; return true; });
      return s;
    }());
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A line file that cannot be made, or that cannot grow, reports it when its
// lines are asked for; the drawing itself goes on.
TEST(LineFile, ReportsLostLines) {
  test::TempFolder folder;
  folder.Write("taken", "");
  RecordingSurface next;
  LineFile taken(folder.Path() + "/taken", &next);
  EXPECT_FALSE(taken.Open());
  taken.DrawLine(1, 2, 3, 4);
  EXPECT_EQ(taken.ForEach([](const Line&) { return true; }), EEXIST);
  EXPECT_EQ(next.Lines().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/taken"));  // not ours: left alone
}

// Past its most lines the file grows no further: the lines are counted and
// passed on, and walking it reports EFBIG.
TEST(LineFile, KeepsNoMoreThanItsMostLines) {
  test::TempFolder folder;
  RecordingSurface next;
  LineFile file(folder.Path() + "/lines", &next, 3);
  ASSERT_TRUE(file.Open());
  for (int i = 0; i < 3; ++i) file.DrawLine(0, 0, 1, float(i));
  EXPECT_FALSE(file.Overflowed());
  EXPECT_EQ(file.ForEach([](const Line&) { return true; }), 0);
  for (int i = 0; i < 5000; ++i) file.DrawLine(0, 0, 1, float(i));
  EXPECT_TRUE(file.Overflowed());
  EXPECT_EQ(file.ForEach([](const Line&) { return true; }), EFBIG);
  EXPECT_EQ(std::filesystem::file_size(folder.Path() + "/lines"), 3 * sizeof(Line));
  EXPECT_EQ(next.Lines().size(), 5003u);
}

// Bytes that something else wrote into the line file, a part of a record
// among them, make the walk fail with EIO; it never waits on them.
TEST(LineFile, AStrayPartOfARecordIsAnError) {
  test::TempFolder folder;
  LineFile file(folder.Path() + "/lines", nullptr);
  ASSERT_TRUE(file.Open());
  for (int i = 0; i < 3; ++i) file.DrawLine(0, 0, 1, float(i));
  ASSERT_EQ(file.ForEach([](const Line&) { return true; }), 0);
  std::ofstream(folder.Path() + "/lines", std::ios::app | std::ios::binary) << "pz:";
  EXPECT_EQ(file.ForEach([](const Line&) { return true; }), EIO);
}

}  // namespace
}  // namespace pz
