#include "base/Keywords.h"

namespace pz {

// Compares the first byte before the whole word: most statements are decided
// by it.
std::optional<Keyword> FindKeyword(std::string_view word) {
  if (word.empty()) return std::nullopt;
  for (std::size_t i = 0; i < kKeywordCount; ++i) {
    std::string_view k = kKeywordWords[i];
    if (k[0] == word[0] && k == word) return Keyword(i);
  }
  return std::nullopt;
}

}  // namespace pz
