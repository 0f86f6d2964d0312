// Splitting a statement into its first word and the rest.
#pragma once

#include <string>
#include <string_view>

namespace pz {

// Appends the first word of `all` to `head` and the rest to `rest`; what they
// hold on entry stays in front. Blank means U+0020 only; tabs vanish wherever
// they stand; in the rest a run of blanks shrinks to one blank, so a trailing
// run leaves one blank at the end. Blanks are judged on `all`, not on what was
// copied.
void Divide(std::string_view all, std::string& head, std::string& rest);

}  // namespace pz
