/*
 * Picks the message language from the first locale setting that is neither null nor empty, and
 * English when there is none.
 */
#include "base/Language.h"

#include <cstdlib>
#include <string_view>

namespace pz {

Language MessageLanguage(const char* lcAll, const char* lcMessages, const char* lang) {
  for (const char* setting : {lcAll, lcMessages, lang}) {
    if (setting == nullptr || *setting == '\0') continue;
    std::string_view name(setting);
    // "ja" and "ja_JP.UTF-8" match, "jam" does not; the size test keeps name[2] inside the text.
    bool japanese = name.substr(0, 2) == "ja" && (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@');
    return japanese ? Language::japanese : Language::english;
  }
  return Language::english;
}

Language MessageLanguage() {
  return MessageLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace pz
