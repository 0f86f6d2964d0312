// Splitting a statement into its first word and the rest.
#pragma once

#include <string>
#include <string_view>

namespace pz {

// Appends the first word of `all` to `head` and the rest to `rest`; what they
// hold on entry stays in front. Blank means U+0020 only; tabs vanish wherever
// they stand; in the rest a run of blanks shrinks to one blank, so a trailing
// run leaves one blank at the end. Blanks are judged on `all`, not on what was
// copied. Fast path of PlainDivide: a text without tabs is split with two
// searches and whole copies, and runs of characters are copied at once.
void Divide(std::string_view all, std::string& head, std::string& rest);

// Divide's plain version, one character at a time: a blank ends the first
// word once a character other than a blank has come before it; a tab is
// passed over; in the rest a blank is copied unless it is the rest's first
// character or follows a blank.
void PlainDivide(std::string_view all, std::string& head, std::string& rest);

// Divide without copying, for the common statement that holds no tab and no
// two blanks in a row after its first word: `head` and `rest` then point into
// `all` and hold what Divide would append. False, with both untouched, when
// the statement needs Divide.
bool DivideInPlace(std::string_view all, std::string_view& head, std::string_view& rest);

}  // namespace pz
