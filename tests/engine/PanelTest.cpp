// The text panel: texts set, two-decimal numbers shown as text when read,
// and the versions and change marks a host and the dispatcher rely on.
#include <gtest/gtest.h>

#include <string>

#include "base/NumberWriting.h"
#include "engine/Panel.h"

namespace pz {
namespace {

TEST(TextPanel, TwoDecimalNumbersReadAsTheirText) {
  TextPanel p;
  std::uint64_t version = p.Version(Field::x), state = p.StateVersion();
  p.TakeChanged(Field::x);
  for (float v : {12.345f, -0.004f, 1e30f, 0.0f, -2.5f}) {
    p.SetTwoDecimals(Field::x, v);
    EXPECT_NE(p.Version(Field::x), version) << v;
    EXPECT_NE(p.StateVersion(), state) << v;
    EXPECT_TRUE(p.TakeChanged(Field::x)) << v;
    EXPECT_EQ(p.Text(Field::x), FormatNum(v)) << v;
    version = p.Version(Field::x), state = p.StateVersion();
  }
  EXPECT_FALSE(p.TakeChanged(Field::x));
}

TEST(TextPanel, TheLastSettingWins) {
  TextPanel p;
  p.SetTwoDecimals(Field::y, 5);
  p.SetText(Field::y, "5.00");  // the same text as the number's: still set
  EXPECT_EQ(p.Text(Field::y), "5.00");
  p.SetText(Field::y, "abc");
  p.SetTwoDecimals(Field::y, 7);
  EXPECT_EQ(p.Text(Field::y), "7.00");
  std::uint64_t version = p.Version(Field::y);
  p.SetText(Field::y, "7.00");  // unchanged text: no new version
  EXPECT_EQ(p.Version(Field::y), version);
  p.SetText(Field::y, std::string_view(p.Text(Field::y)).substr(1));  // part of its own text
  EXPECT_EQ(p.Text(Field::y), ".00");
  std::uint64_t state = p.StateVersion();
  p.SetText(Field::display, "run 1");
  EXPECT_EQ(p.StateVersion(), state);  // the display is no state field
}

TEST(TextPanel, KeepsAStatementOnDisplayOnceAsked) {
  TextPanel p;
  std::string program = "run 10\nrot 90";
  p.TakeChanged(Field::display);
  p.ShowStatement(std::string_view(program).substr(0, 6));
  EXPECT_TRUE(p.TakeChanged(Field::display));
  p.ShowStatement(std::string_view(program).substr(7));
  p.KeepStatement();
  program.assign(program.size(), 'x');  // the text it pointed at is gone
  EXPECT_EQ(p.Text(Field::display), "rot 90");
  p.SetText(Field::display, "rot 90");
  EXPECT_EQ(p.Text(Field::display), "rot 90");
}

}  // namespace
}  // namespace pz
