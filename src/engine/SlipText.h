// Reading a statement the way a learner's slips show in it: its characters,
// the ASCII forms that full-width ones stand for, names compared without case
// and width, the distance between two names, and the words of a statement
// where they stand in its text. Shared by the hints and the warnings; it
// reads the text only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pz {

// One character of a UTF-8 text: its code point and where its bytes stand.
// A byte that starts no valid sequence counts as one character of its own,
// with the code U+FFFD.
struct Char {
  char32_t code = 0;
  std::size_t begin = 0, end = 0;
};

// The characters of `text` in order.
std::vector<Char> Characters(std::string_view text);

// The ASCII character that a full-width form typed with an input method
// stands for (the blank U+3000, the forms U+FF01 to U+FF5E, curly quotes),
// or 0 for any other character.
char HalfWidth(char32_t c);

// ASCII capitals made small; every other byte as it is.
std::string AsciiLower(std::string_view text);

// `text` with its full-width forms made ASCII and ASCII letters made small:
// two names that differ only by case or width fold to the same text.
std::string Folded(std::string_view text);

// Whether the optimal string alignment distance between `a` and `b`,
// counted in characters (an insertion, a deletion, a change or a swap of
// two neighbours is one edit), is at most one.
bool WithinOneEdit(std::string_view a, std::string_view b);

// The number of characters of `text`.
std::size_t CharacterCount(std::string_view text);

// A word of a statement as the statement's split reads it: the bytes between
// two blanks (U+0020), tabs inside it dropped from its text. A stretch of
// tabs alone is no word.
struct SourceWord {
  std::size_t begin = 0, end = 0;  // bytes of the statement, tabs included
  std::string text;                // without its tabs
};

// The words of `statement` in order: the command word first, then the words
// the repeated split of its argument gives.
std::vector<SourceWord> SourceWords(std::string_view statement);

// How a near label or name differs from the text typed.
enum class Nearness { caseOrWidth, colon, oneEdit };
struct Near {
  std::string_view text;
  Nearness how;
};

// The label (an item that begins with ":") that `target` most likely means:
// the only one that differs from it by case or width, else the only one that
// is it with a colon before it, else the only one within one edit (both names
// two characters or more, the colon not counted).
std::optional<Near> NearLabel(std::string_view target, const std::vector<std::string_view>& labels);

// The declared name that `word` most likely means: the first that differs
// from it by case or width, else the only one within one edit (both two
// characters or more).
std::optional<Near> NearName(std::string_view word, const std::vector<std::string_view>& names);

// `text` with the bytes [begin, end) replaced by `with`.
std::string Replaced(std::string_view text, std::size_t begin, std::size_t end, std::string_view with);

}  // namespace pz
