// The language's words: the command words and "then". They are the one list
// both the dispatcher (which gives each word its handler) and dim (which must
// refuse them as names) read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pz {

// The words in the order a command word is tested against them. "then" is
// reserved but starts no statement.
enum class Keyword : std::uint8_t { cal, dim, goto_, if_, let, point, rot, pen, run, end, then };
inline constexpr std::size_t kKeywordCount = 11;
inline constexpr std::array<std::string_view, kKeywordCount> kKeywordWords = {
    "cal", "dim", "goto", "if", "let", "point", "rot", "pen", "run", "end", "then"};

// The first keyword equal to `word`; none for any other word, the empty one
// included.
std::optional<Keyword> FindKeyword(std::string_view word);

// The words that cannot be declared as variables: every keyword.
inline bool IsReservedWord(std::string_view word) { return FindKeyword(word).has_value(); }

}  // namespace pz
