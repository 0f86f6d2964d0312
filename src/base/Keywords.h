// The language's reserved words: the ten command words and "then", rows of
// one table. Every list of them is made from those rows, so none can fall out
// of step: the enumeration, the table of words and kinds that the dispatcher,
// dim's rule for names, the hints and the highlighter read, and the
// dispatcher's table of handlers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

namespace pz {

// What a reserved word is: a command word starts a statement and has a
// handler; a joining word ("then") stands inside a statement and starts none.
enum class WordKind : std::uint8_t { command, joining };

// The rows: the word's enumerator, the word, its kind, and the handler the
// dispatcher gives it (a function of the dispatcher's own, none for a joining
// word). A word is tested against the rows in this order. ROW is expanded
// once for each list made from the table.
#define PZ_RESERVED_WORDS(ROW)          \
  ROW(cal, "cal", command, letcal)      \
  ROW(dim, "dim", command, dim)         \
  ROW(goto_, "goto", command, Pz_goto)  \
  ROW(if_, "if", command, Pz_if)        \
  ROW(let, "let", command, letcal)      \
  ROW(point, "point", command, point)   \
  ROW(rot, "rot", command, rot)         \
  ROW(pen, "pen", command, pen)         \
  ROW(run, "run", command, run)         \
  ROW(end, "end", command, end)         \
  ROW(then, "then", joining, nullptr)

enum class Keyword : std::uint8_t {
#define PZ_KEYWORD_NAME(name, word, kind, handler) name,
  PZ_RESERVED_WORDS(PZ_KEYWORD_NAME)
#undef PZ_KEYWORD_NAME
};

struct ReservedWord {
  Keyword keyword;
  std::string_view word;
  WordKind kind;
};

// The table, indexed by `Keyword`.
inline constexpr ReservedWord kReservedWords[] = {
#define PZ_KEYWORD_ROW(name, word, kind, handler) {Keyword::name, word, WordKind::kind},
    PZ_RESERVED_WORDS(PZ_KEYWORD_ROW)
#undef PZ_KEYWORD_ROW
};
inline constexpr std::size_t kKeywordCount = std::size(kReservedWords);

// Each row sits at the place of its keyword, and holds a word of its own
// that is not empty.
constexpr bool RowsInPlace() {
  for (std::size_t i = 0; i < kKeywordCount; ++i) {
    if (kReservedWords[i].keyword != Keyword(i) || kReservedWords[i].word.empty()) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (kReservedWords[j].word == kReservedWords[i].word) return false;
  }
  return true;
}
static_assert(RowsInPlace());

// The row of `word`; none for any other word, the empty one included.
// Matching is exact: "Run" and "RUN" are no reserved words.
std::optional<Keyword> FindKeyword(std::string_view word);

inline const ReservedWord& RowOf(Keyword keyword) { return kReservedWords[std::size_t(keyword)]; }

// The words that cannot be declared as variables: every reserved word.
inline bool IsReservedWord(std::string_view word) { return FindKeyword(word).has_value(); }

// The words that start a statement: every reserved word but "then".
inline bool IsCommandWord(std::string_view word) {
  std::optional<Keyword> k = FindKeyword(word);
  return k && RowOf(*k).kind == WordKind::command;
}

}  // namespace pz
