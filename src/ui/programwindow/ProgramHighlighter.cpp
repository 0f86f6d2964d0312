#include "ui/programwindow/ProgramHighlighter.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <string>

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

QTextCharFormat makeFormat(const QColor& colour, bool bold = false, bool italic = false) {
  QTextCharFormat f;
  f.setForeground(colour);
  if (bold) f.setFontWeight(QFont::Bold);
  f.setFontItalic(italic);
  return f;
}

}  // namespace

// The pieces LineItems finds in the line's bytes, placed on its characters.
std::vector<ItemSpan> ProgramSpans(const QString& text) {
  LineBytes line(text);
  std::vector<ItemSpan> spans;
  for (const LineItem& item : LineItems(line.bytes)) spans.push_back(line.span(item.from, item.to, item.kind));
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
