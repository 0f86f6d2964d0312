// Colours of a program's text by the language's own item rules, as the run
// reads them: each line is cut into items where the run cuts it, an item's
// first character makes it a comment or a label, and a statement's first
// word, split off as the run splits it, is its command word.
#pragma once

#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <array>
#include <vector>

#include "base/LineItems.h"

namespace pz {

// A piece of a line (in UTF-16 positions of the line) and what it is: a
// LineItem placed on the editor's text.
struct ItemSpan {
  qsizetype start = 0, length = 0;
  ItemKind kind{};
  bool operator==(const ItemSpan&) const = default;
};

// The pieces of one line, in order; a piece inside a quoted item follows
// the quoted item's own piece. A line holds whole items: an item never
// reaches past the end of its line.
std::vector<ItemSpan> ProgramSpans(const QString& line);

struct ProgramColours;

class ProgramHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  ProgramHighlighter(QTextDocument* document, const ProgramColours& colours);

  // Takes the colours of a new palette and colours the text anew.
  void SetColours(const ProgramColours& colours);

  // The look of each kind of piece.
  const QTextCharFormat& Format(ItemKind kind) const { return formats_[std::size_t(kind)]; }

 protected:
  void highlightBlock(const QString& text) override;

 private:
  std::array<QTextCharFormat, kItemKindCount> formats_;
};

}  // namespace pz
