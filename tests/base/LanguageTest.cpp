// The language of the texts printed on a terminal, from the locale settings.
#include <gtest/gtest.h>

#include "base/Language.h"

namespace pz {
namespace {

TEST(MessageLanguage, FirstSettingThatIsSetDecides) {
  constexpr Language en = Language::english, ja = Language::japanese;
  struct Case { const char *all, *messages, *lang; Language expected; } cases[] = {
      {nullptr, nullptr, nullptr, en},
      {nullptr, nullptr, "ja_JP.UTF-8", ja},
      {nullptr, nullptr, "ja", ja},
      {nullptr, nullptr, "ja_JP", ja},
      {nullptr, nullptr, "ja.UTF-8", ja},
      {nullptr, nullptr, "en_US.UTF-8", en},
      {nullptr, nullptr, "jam", en},          // not Japanese, only alike
      {nullptr, nullptr, "C.UTF-8", en},
      {"C", nullptr, "ja_JP.UTF-8", en},      // LC_ALL wins over everything
      {"", "", "ja_JP.UTF-8", ja},            // empty settings count as unset
      {nullptr, "ja_JP.eucJP", "C", ja},      // LC_MESSAGES wins over LANG
      {nullptr, "C", "ja_JP.UTF-8", en},
      {"ja_JP.UTF-8", "C", "C", ja},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MessageLanguage(c.all, c.messages, c.lang), c.expected)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
}

}  // namespace
}  // namespace pz
