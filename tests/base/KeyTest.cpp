// Every key's texts, key by key: its name, its message and its short texts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/Key.h"

namespace pz::test {
namespace {

// Every key: none, then each one up to the first that has no name, so that a
// key added to the enumeration is met here without being listed.
std::vector<Key> allKeys() {
  std::vector<Key> keys = {Key::none};
  for (int i = 1; !KeyName(Key(i)).empty(); ++i) keys.push_back(Key(i));
  return keys;
}

bool oneLine(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

TEST(Key, EveryKeyHasItsNameMessageAndShortTexts) {
  std::vector<Key> keys = allKeys();
  ASSERT_EQ(keys.back(), Key::nomem);
  std::set<std::string_view> names, japanese, english;
  for (Key key : keys) {
    SCOPED_TRACE(std::string(KeyName(key)));
    EXPECT_TRUE(names.insert(KeyName(key)).second);
    EXPECT_EQ(KeyMessage(key, "a.txt").empty(), !IsFailure(key));
    for (Language language : {Language::japanese, Language::english}) {
      std::string_view text = KeyShortText(key, language);
      EXPECT_FALSE(text.empty());
      EXPECT_TRUE(oneLine(text)) << text;
      auto& seen = language == Language::japanese ? japanese : english;
      EXPECT_TRUE(seen.insert(text).second) << text;
    }
    std::string status = FailureStatus(key, 12);
    if (IsFailure(key))
      EXPECT_EQ(status, "12 行目: " + std::string(KeyShortText(key)));
    else
      EXPECT_EQ(status, "");
  }
  EXPECT_EQ(KeyShortText(Key::none), KeyShortText(Key::none, Language::japanese));
}

TEST(Key, TextsOfSomeKeys) {
  struct Case {
    Key key;
    const char* name;
    const char* japanese;
    const char* english;
  };
  const Case cases[] = {
      {Key::none, "", "最後まで実行しました", "ran to the end of the program"},
      {Key::stopped, "stopped", "実行を止めました", "the run was stopped"},
      {Key::nodim, "nodim", "変数が定義されていません", "the variable is not declared"},
      {Key::dimbadname, "dimbadname", "変数名に「\"」は使えません", "a variable name cannot contain \""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyName(c.key), c.name);
    EXPECT_EQ(KeyShortText(c.key, Language::japanese), c.japanese);
    EXPECT_EQ(KeyShortText(c.key, Language::english), c.english);
  }
  EXPECT_EQ(FailureStatus(Key::nodim, 12), "12 行目: 変数が定義されていません");
  EXPECT_EQ(FailureStatus(Key::nofile, 0), "プログラムファイルを開けませんでした");
  EXPECT_EQ(KeyMessage(Key::nofile, "prog.txt"), "プログラムファイルを開けませんでした。\rprog.txt");
}

}  // namespace
}  // namespace pz::test
