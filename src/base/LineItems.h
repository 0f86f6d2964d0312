// A line of a program cut into items where a run cuts it, and what each
// piece is, for colouring an editor's text: an item's first character makes
// it a comment or a label, a statement's first word, split off as the run
// splits it, is its command word when it is one, and its operands may be
// numbers, relative changes, jump targets or "then".
//
// Invariant: the pieces come in the order of their starts; a piece inside a
// quoted item follows the quoted item's own piece, and every piece lies
// inside the line (an item never reaches past the end of its line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pz {

enum class ItemKind : std::uint8_t {
  comment,   // an item that begins with "'"
  label,     // an item that begins with ":", or a jump's target word
  command,   // a statement's first word when it is a command word
  keyword,   // another word of the language in a statement ("then")
  number,    // an operand that is a number
  relative,  // an operand "++" or "--" with its number or name
  quoted,    // an item in double quotes, its quotes included
  dropped,   // what the run drops after a closing quote
};
inline constexpr std::size_t kItemKindCount = 8;

// A piece of a line, in bytes of its UTF-8 text: [from, to).
struct LineItem {
  std::size_t from = 0, to = 0;
  ItemKind kind{};
  bool operator==(const LineItem&) const = default;
};

// The pieces of one line (UTF-8, without its line end).
std::vector<LineItem> LineItems(std::string_view line);

}  // namespace pz
