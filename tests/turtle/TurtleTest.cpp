// Turtle commands through the dispatcher, as a program sees them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "turtle/Turtle.h"

#include "support/TestSupport.h"

namespace pz {
namespace {

using test::Bench;

// Remembered directions are bit for bit the ones worked out afresh, for
// whole degrees and for every other heading.
TEST(Headings, GiveTheDirectionOfTheHeadingEveryTime) {
  // -0.0f equals 0 under == but its sine is -0.0, so an answer kept for one must not serve the
  // other; 45.000004f is the float next above 45, so it is no whole degree.
  std::vector<float> headings{0.5f, 359.99f, 360.0f, 720.0f, -90.0f, -0.0f, 1e30f, 45.000004f};
  for (int degree = 0; degree < 360; ++degree) headings.push_back(float(degree));
  Headings remembered;
  // The second round asks again for headings already given, so that remembered answers are checked
  // as well as fresh ones.
  for (int round = 0; round < 2; ++round) {
    for (float r : headings) {
      double angle = (double(r) / 180.0) * 3.1415926;
      double sine = 0, cosine = 0;
      remembered.Direction(r, sine, cosine);
      double wantSine = std::sin(angle), wantCosine = std::cos(angle);
      // Bytes are compared because == would take -0.0 for 0.0 and hide a lost sign.
      EXPECT_EQ(std::memcmp(&sine, &wantSine, sizeof sine), 0) << r;
      EXPECT_EQ(std::memcmp(&cosine, &wantCosine, sizeof cosine), 0) << r;
    }
  }
}

TEST(RunCommand, MovesAlongTheHeading) {
  // Heading 0 points along +y and headings grow clockwise: x gains 100 * sin and y 100 * cos, at
  // 30 degrees 50.00 and 86.60.
  struct Case { const char* heading; const char* x; const char* y; } cases[] = {
      {"0", "0.00", "100.00"}, {"90", "100.00", "0.00"}, {"180", "0.00", "-100.00"},
      {"45", "70.71", "70.71"}, {"30", "50.00", "86.60"}, {"270", "-100.00", "0.00"},
  };
  for (const Case& c : cases) {
    Bench b;
    b.Single(std::string("rot ") + c.heading);
    b.Single("pen 1");
    b.Single("run 100");
    EXPECT_EQ(b.Field(Field::x), c.x) << c.heading;
    EXPECT_EQ(b.Field(Field::y), c.y) << c.heading;
    ASSERT_EQ(b.surface.Lines().size(), 1u);
    EXPECT_EQ(b.surface.Lines()[0][0], 0);
  }
}

TEST(RunCommand, UsesTheLanguagesPi) {
  // At heading 90 the line ends a little above 0, at 270 a little below.
  for (auto [heading, sign] : {std::pair{"90", 1}, std::pair{"270", -1}}) {
    Bench b;
    b.Single(std::string("rot ") + heading);
    b.Single("pen 1");
    b.Single("run 100");
    // The constant 3.1415926 is about 5.4e-8 short of pi. At 90 the angle is 2.7e-8 short, so y
    // ends near 2.7e-6; at 270 it is 8e-8 short, so y ends near -8e-6. A fuller pi would leave y
    // far under 1e-6.
    float y = b.surface.Lines()[0][3];
    EXPECT_GT(y * sign, 1e-6f) << heading;
    EXPECT_LT(y * sign, 1e-5f) << heading;
    EXPECT_EQ(b.Field(Field::y), "0.00");
  }
}

TEST(RunCommand, DrawsOnlyWithThePenDownButAlwaysRefreshes) {
  for (auto [pen, lines] : {std::pair{"0", 0u}, std::pair{"-1", 0u}, std::pair{"1", 1u}, std::pair{"2", 1u}}) {
    Bench b;
    b.Single(std::string("pen ") + pen);
    b.Single("run -50");
    EXPECT_EQ(b.surface.Lines().size(), lines) << pen;
    EXPECT_EQ(b.surface.Refreshes(), 1u) << pen;
    EXPECT_EQ(b.Field(Field::y), "-50.00");
  }
  Bench b;
  b.Single("pen 1");
  b.Single("run 0");
  EXPECT_EQ(b.surface.Lines().size(), 1u);  // a line to the same point is still asked for
}

TEST(RunCommand, TakesANumberOrAVariableButNoRelativeForm) {
  Bench b;
  EXPECT_EQ(b.Run("dim d\nlet d = 30\nrun d"), Key::none);
  EXPECT_EQ(b.Field(Field::y), "30.00");
  // Unlike rot, pen and point, run refuses the ++ form; it gives nodim, not syntax, as does a note
  // after the number.
  EXPECT_EQ(b.Run("run ++10"), Key::nodim);
  EXPECT_EQ(b.Run("run 100 ' note"), Key::nodim);
  EXPECT_EQ(b.Run("run"), Key::syntax);
  EXPECT_EQ(b.Run("run 1e39"), Key::overflow);
  // Each number fits a single, whose largest value is about 3.4e38, but the new x would be 4e38:
  // the move itself overflows.
  EXPECT_EQ(b.Run("point 3e38 0\nrot 90\nrun 1e38"), Key::overflow);
}

TEST(Rot, KeepsOrdinaryTurnsBetweenZeroAnd360) {
  // At most one turn of 360 is added or taken away, so 720 ends at 360 and -370 at -10. Relative
  // turns count from the start value: 300 + 90 = 390 gives 30, and 45 - 90 = -45 gives 315.
  struct Case { const char* statement; const char* start; const char* r; } cases[] = {
      {"rot 370", "0", "10.00"},   {"rot 360", "0", "0.00"},    {"rot 359", "0", "359.00"},
      {"rot 359.5", "0", "359.50"}, {"rot 720", "0", "360.00"}, {"rot 1000", "0", "640.00"},
      {"rot -10", "0", "350.00"},  {"rot -360", "0", "0.00"},   {"rot -370", "0", "-10.00"},
      {"rot ++90", "300", "30.00"}, {"rot --90", "45", "315.00"}, {"rot 90", "45", "90.00"},
  };
  for (const Case& c : cases) {
    Bench b;
    b.panel.SetText(Field::r, c.start);
    EXPECT_EQ(b.Single(c.statement), Key::none) << c.statement;
    EXPECT_EQ(b.Field(Field::r), c.r) << c.statement;
  }
}

TEST(Pen, RoundsHalfToEven) {
  // Ties go to the even neighbour: 1.5 and 2.5 both give 2. A result that is not negative has a
  // space where the minus would stand.
  struct Case { const char* statement; const char* pen; } cases[] = {
      {"pen 0.5", " 0"}, {"pen 1.5", " 2"}, {"pen 2.5", " 2"}, {"pen -1", "-1"}, {"pen ++1", " 2"},
      {"pen 2.50000001", " 2"},  // narrowed to single first
  };
  for (const Case& c : cases) {
    Bench b;
    b.panel.SetText(Field::pen, "1");
    EXPECT_EQ(b.Single(c.statement), Key::none) << c.statement;
    EXPECT_EQ(b.Field(Field::pen), c.pen) << c.statement;
  }
  Bench b;
  EXPECT_EQ(b.Single("pen 40000"), Key::overflow);
  EXPECT_EQ(b.Single("pen"), Key::syntax);
}

TEST(Point, PlacesWithoutDrawing) {
  Bench b;
  b.panel.SetText(Field::x, "10");
  b.panel.SetText(Field::y, "10");
  b.panel.SetText(Field::pen, "1");
  // The pen is down, yet point leaves no line and, unlike run, asks for no refresh.
  EXPECT_EQ(b.Single("point ++100 --50"), Key::none);
  EXPECT_EQ(b.Field(Field::x), "110.00");
  EXPECT_EQ(b.Field(Field::y), "-40.00");
  EXPECT_TRUE(b.surface.Lines().empty());
  EXPECT_EQ(b.surface.Refreshes(), 0u);
  EXPECT_EQ(b.Single("point 100"), Key::syntax);  // no y operand
  EXPECT_EQ(b.Single("point"), Key::syntax);
  EXPECT_EQ(b.Single("point 1 q"), Key::nodim);
  // The first operand of "point 1 q" was good, yet x keeps its value: a statement that fails on y
  // has not moved x.
  EXPECT_EQ(b.Field(Field::x), "110.00");
  EXPECT_EQ(b.Single("point 1234567.8 0"), Key::none);  // seven significant digits
  EXPECT_EQ(b.Field(Field::x), "1234568.00");
}

}  // namespace
}  // namespace pz
