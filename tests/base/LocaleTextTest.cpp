// Texts for the user in the locale's character set: the set is read from the
// environment as it is at the call, and the process's own locale is left as
// it was (the window runs on the UTF-8 locale that Qt sets).
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/LocaleText.h"
#include "support/TestSupport.h"

namespace pz {
namespace {

// Sets an environment variable for the test's length.
class Setting {
 public:
  Setting(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~Setting() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(LocaleText, CharsetFollowsTheEnvironmentAndLeavesTheProcessLocale) {
  test::TempFolder locales;
  ASSERT_EQ(std::system(("localedef -i ja_JP -f EUC-JP '" + locales.Path() + "/ja_JP.eucJP' 2>/dev/null").c_str()), 0)
      << "localedef cannot make ja_JP.eucJP (Debian package locales)";
  Setting path("LOCPATH", locales.Path());
  std::string plain = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);  // as Qt leaves it
  std::string before = std::setlocale(LC_CTYPE, nullptr);
  struct Case { const char* all; const char* charset; } cases[] = {
      {"ja_JP.eucJP", "EUC-JP"}, {"C.UTF-8", ""}, {"C", ""}, {"no_SUCH.locale", ""},
  };
  for (const Case& c : cases) {
    Setting all("LC_ALL", c.all);
    EXPECT_EQ(LocaleCharset(), c.charset) << c.all;
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before) << c.all;
  }
  std::setlocale(LC_CTYPE, plain.c_str());

  // WriteText writes the text in the set, a character it lacks as "?".
  test::TempFolder out;
  std::string file = out.Path() + "/text";
  std::FILE* stream = std::fopen(file.c_str(), "wb");
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(WriteText(stream, "pz: 日本語 😀\n", "EUC-JP"));
  std::fclose(stream);
  EXPECT_EQ(out.Read("text"), "pz: \xC6\xFC\xCB\xDC\xB8\xEC ?\n");
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(WriteText(full, "pz\n", ""));
  std::fclose(full);
}

}  // namespace
}  // namespace pz
