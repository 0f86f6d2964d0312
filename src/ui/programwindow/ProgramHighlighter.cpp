#include "ui/programwindow/ProgramHighlighter.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <string>
#include <string_view>

#include "base/Divide.h"
#include "base/Keywords.h"
#include "base/Program.h"
#include "base/NumberReading.h"
#include "ui/programwindow/ProgramColours.h"

namespace pz {
namespace {

// A line as the run sees it (UTF-8) and the UTF-16 position of each byte,
// so that pieces found in the bytes can be placed on the line.
struct LineBytes {
  std::string bytes;
  std::vector<qsizetype> position;  // one more than bytes: the end

  explicit LineBytes(const QString& line) {
    for (qsizetype i = 0; i < line.size(); ++i) {
      bool pair = line.at(i).isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate();
      QByteArray utf8 = QStringView(line).sliced(i, pair ? 2 : 1).toUtf8();
      bytes.append(utf8.constData(), std::size_t(utf8.size()));
      position.insert(position.end(), std::size_t(utf8.size()), i);
      if (pair) ++i;
    }
    position.push_back(line.size());
  }
  ItemSpan span(std::size_t from, std::size_t to, ItemKind kind) const {
    return {position[from], position[to] - position[from], kind};
  }
};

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
void statementSpans(const LineBytes& line, std::size_t from, std::size_t to, std::vector<ItemSpan>& spans) {
  std::string_view all = std::string_view(line.bytes).substr(from, to - from);
  std::string head, rest;
  Divide(all, head, rest);
  bool first = true;
  for (std::size_t i = from; i < to;) {
    while (i < to && line.bytes[i] == ' ') ++i;
    std::size_t end = i;
    while (end < to && line.bytes[end] != ' ') ++end;
    if (end == i) break;
    std::string word;
    for (std::size_t k = i; k < end; ++k)
      if (line.bytes[k] != '\t') word += line.bytes[k];
    std::optional<ItemKind> kind =
        first ? (IsCommandWord(head) && head == word ? std::optional(ItemKind::command) : std::nullopt)
              : operandKind(word);
    if (kind) spans.push_back(line.span(i, end, *kind));
    first = false;
    i = end;
  }
}

// The pieces of the item that ReadItem read from `begin` as `item`.
void itemSpans(const LineBytes& line, std::size_t begin, std::string_view item, std::vector<ItemSpan>& spans) {
  const std::string& bytes = line.bytes;
  while (begin < bytes.size() && isBlank(bytes[begin])) ++begin;
  std::size_t contentFrom = std::size_t(item.data() - bytes.data());
  std::size_t contentTo = contentFrom + item.size();
  bool quoted = begin < bytes.size() && bytes[begin] == '"';
  bool closed = quoted && contentTo < bytes.size() && bytes[contentTo] == '"';
  std::size_t quotedTo = closed ? contentTo + 1 : contentTo;
  std::size_t end = std::min(bytes.find(',', quotedTo), bytes.size());
  if (begin >= end) return;
  if (item.starts_with('\'')) spans.push_back(line.span(begin, quotedTo, ItemKind::comment));
  else if (item.starts_with(':')) spans.push_back(line.span(begin, quotedTo, ItemKind::label));
  else {
    if (quoted) spans.push_back(line.span(begin, quotedTo, ItemKind::quoted));
    statementSpans(line, contentFrom, contentTo, spans);
  }
  std::size_t droppedTo = end;
  while (droppedTo > quotedTo && isBlank(line.bytes[droppedTo - 1])) --droppedTo;
  if (quoted && droppedTo > quotedTo) spans.push_back(line.span(quotedTo, droppedTo, ItemKind::dropped));
}

QTextCharFormat makeFormat(const QColor& colour, bool bold = false, bool italic = false) {
  QTextCharFormat f;
  f.setForeground(colour);
  if (bold) f.setFontWeight(QFont::Bold);
  f.setFontItalic(italic);
  return f;
}

}  // namespace

// ReadItem cuts the line, exactly as a run cuts the file.
std::vector<ItemSpan> ProgramSpans(const QString& text) {
  LineBytes line(text);
  std::vector<ItemSpan> spans;
  Cursor at;
  while (at.pos < line.bytes.size()) {
    std::size_t begin = at.pos;
    std::optional<std::string_view> item = ReadItem(line.bytes, at);
    if (!item) break;
    itemSpans(line, begin, *item, spans);
  }
  return spans;
}

ProgramHighlighter::ProgramHighlighter(QTextDocument* document, const ProgramColours& colours)
    : QSyntaxHighlighter(document) {
  SetColours(colours);
}

// Comments and what a run drops are set in italics, labels and command
// words in bold, so that the kinds differ without their colours too.
void ProgramHighlighter::SetColours(const ProgramColours& colours) {
  auto format = [&](ItemKind kind, bool bold, bool italic) {
    formats_[std::size_t(kind)] = makeFormat(colours.items[std::size_t(kind)], bold, italic);
  };
  format(ItemKind::comment, false, true);
  format(ItemKind::label, true, false);
  format(ItemKind::command, true, false);
  format(ItemKind::keyword, false, false);
  format(ItemKind::number, false, false);
  format(ItemKind::relative, false, false);
  format(ItemKind::quoted, false, false);
  format(ItemKind::dropped, false, true);
  rehighlight();
}

void ProgramHighlighter::highlightBlock(const QString& text) {
  for (const ItemSpan& span : ProgramSpans(text)) setFormat(int(span.start), int(span.length), Format(span.kind));
}

}  // namespace pz
