// The status line's short texts: one for every key of failure, with the line.
#include <gtest/gtest.h>

#include <set>

#include "ui/programwindow/FailureText.h"

namespace pz::test {
namespace {

// Every key of failure has a short text of its own; the quiet ends have none.
TEST(FailureText, EveryFailureKeyHasItsOwnShortText) {
  const Key failures[] = {Key::nocom,         Key::nodim,      Key::syntax, Key::dimsamename,
                          Key::dimsamemeirei, Key::dimbadname, Key::fumei,  Key::zerodiv,
                          Key::overflow,      Key::nolabel,    Key::nofile};
  std::set<QString> seen;
  for (Key key : failures) {
    ASSERT_TRUE(IsFailure(key));
    QString text = ShortFailureText(KeyName(key));
    EXPECT_FALSE(text.isEmpty()) << KeyName(key);
    EXPECT_TRUE(seen.insert(text).second) << KeyName(key);
  }
  EXPECT_FALSE(ShortFailureText("nomem").isEmpty());
  for (Key quiet : {Key::none, Key::end, Key::stopped}) EXPECT_TRUE(FailureStatus(quiet, 3).isEmpty());
}

TEST(FailureText, StatusNamesTheLine) {
  EXPECT_EQ(FailureStatus(Key::nodim, 12), QString::fromUtf8("12 行目: 変数が定義されていません"));
  EXPECT_EQ(FailureStatus(Key::nofile, 0), QString::fromUtf8("プログラムファイルを開けませんでした"));
}

}  // namespace
}  // namespace pz::test
