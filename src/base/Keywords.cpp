#include "base/Keywords.h"

namespace pz {

// Compares the first byte before the whole word: most statements are decided
// by it.
std::optional<Keyword> FindKeyword(std::string_view word) {
  if (word.empty()) return std::nullopt;
  for (const ReservedWord& row : kReservedWords)
    if (row.word[0] == word[0] && row.word == word) return row.keyword;
  return std::nullopt;
}

}  // namespace pz
