#include "base/LineItems.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/Divide.h"
#include "base/Keywords.h"
#include "base/NumberReading.h"
#include "base/Program.h"

namespace pz {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The kind of an operand word (tabs already removed), if it has one.
std::optional<ItemKind> operandKind(std::string_view word) {
  if (IsNumText(word)) return ItemKind::number;
  if (word.size() > 2 && (word.starts_with("++") || word.starts_with("--"))) return ItemKind::relative;
  if (word.starts_with(':')) return ItemKind::label;
  if (IsReservedWord(word) && !IsCommandWord(word)) return ItemKind::keyword;  // "then"
  return std::nullopt;
}

// The words of a statement at [from, to) of the line: the first word as
// Divide splits it off (blank is U+0020 only, a tab is no separator), then
// the operands between blanks.
void statementItems(std::string_view line, std::size_t from, std::size_t to, std::vector<LineItem>& items) {
  std::string head, rest;
  Divide(line.substr(from, to - from), head, rest);
  bool first = true;
  for (std::size_t i = from; i < to;) {
    while (i < to && line[i] == ' ') ++i;
    std::size_t end = i;
    while (end < to && line[end] != ' ') ++end;
    if (end == i) break;
    std::string word;
    for (std::size_t k = i; k < end; ++k)
      if (line[k] != '\t') word += line[k];
    std::optional<ItemKind> kind =
        first ? (IsCommandWord(head) && head == word ? std::optional(ItemKind::command) : std::nullopt)
              : operandKind(word);
    if (kind) items.push_back({i, end, *kind});
    first = false;
    i = end;
  }
}

// The pieces of the item that ReadItem read from `begin` as `item`.
void itemPieces(std::string_view line, std::size_t begin, std::string_view item, std::vector<LineItem>& items) {
  while (begin < line.size() && isBlank(line[begin])) ++begin;
  std::size_t contentFrom = std::size_t(item.data() - line.data());
  std::size_t contentTo = contentFrom + item.size();
  bool quoted = begin < line.size() && line[begin] == '"';
  bool closed = quoted && contentTo < line.size() && line[contentTo] == '"';
  std::size_t quotedTo = closed ? contentTo + 1 : contentTo;
  std::size_t end = std::min(line.find(',', quotedTo), line.size());
  if (begin >= end) return;
  if (item.starts_with('\'')) items.push_back({begin, quotedTo, ItemKind::comment});
  else if (item.starts_with(':')) items.push_back({begin, quotedTo, ItemKind::label});
  else {
    if (quoted) items.push_back({begin, quotedTo, ItemKind::quoted});
    statementItems(line, contentFrom, contentTo, items);
  }
  std::size_t droppedTo = end;
  while (droppedTo > quotedTo && isBlank(line[droppedTo - 1])) --droppedTo;
  if (quoted && droppedTo > quotedTo) items.push_back({quotedTo, droppedTo, ItemKind::dropped});
}

}  // namespace

// ReadItem cuts the line, exactly as a run cuts the file.
std::vector<LineItem> LineItems(std::string_view line) {
  std::vector<LineItem> items;
  Cursor at;
  while (at.pos < line.size()) {
    std::size_t begin = at.pos;
    std::optional<std::string_view> item = ReadItem(line, at);
    if (!item) break;
    itemPieces(line, begin, *item, items);
  }
  return items;
}

}  // namespace pz
