/*
 * Splits a statement in one pass, leaving the head at the first blank after a non-blank.
 */
#include "core/Divide.h"

namespace pz {

void Divide(std::string_view all, std::string& head, std::string& rest) {
  bool inHead = true;
  bool firstOfRest = true;  // the counter k of the rules is still 1
  for (std::size_t j = 0; j < all.size(); ++j) {
    char c = all[j];
    bool afterBlank = j > 0 && all[j - 1] == ' ';
    if (c == ' ' && inHead) {
      if (j > 0 && !afterBlank) inHead = false;
      continue;
    }
    if (c == '\t') continue;
    if (inHead) {
      head.push_back(c);
      continue;
    }
    // In "let \t a" the second blank follows a tab, so only firstOfRest drops it.
    if (firstOfRest ? c != ' ' : !(c == ' ' && afterBlank)) rest.push_back(c);
    firstOfRest = false;
  }
}

}  // namespace pz
