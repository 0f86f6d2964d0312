// Hints for the slips a Japanese input method makes easily: full-width
// blanks, letters, digits, signs or commas, a tab or another blank between
// words, an upper-case command word, a comment or a second statement without
// the comma before it, 「、」「。」「ー」「×」「÷」 for signs of the
// language, a jump target or a name close to a label or a declared one. The
// language's messages for these are right but say nothing of the cause; a
// hint names it and the corrected statement in a sentence or two. Hints
// change nothing: they are read from the failing statement, the store and
// the program's text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/Key.h"
#include "engine/ByteRange.h"

namespace pz {

class VariableStore;

struct Hint {
  std::string text;              // 「ヒント: ...」 in plain Japanese; "" when there is none
  std::vector<ByteRange> marks;  // the characters in question, as bytes of the statement

  bool Empty() const { return text.empty(); }
};

// The hint for `statement` (the text of the command display when the run
// ended, UTF-8) that failed with `key`, given `store`, the store's contents
// (its records name the declared variables), and `program`, the text of the
// program that ran (its labels; "" when there is none, as in a single step).
// No hint for a key a slip does not cause, nor for a statement that shows
// none; where several slips show, the first of the table counts. A statement
// longer than kMaxHintBytes gets none: looking at it costs memory many times
// its size, and no pupil's slip makes a statement that long (the editor
// holds lines of 10,000 characters).
inline constexpr std::size_t kMaxHintBytes = 64 * 1024;
Hint FindHint(std::string_view statement, Key key, std::string_view store, std::string_view program = {});

// The same, reading the declared names from the store file as its head
// (VariableStore::ReadHead).
Hint FindHint(std::string_view statement, Key key, const VariableStore& store, std::string_view program = {});

}  // namespace pz
