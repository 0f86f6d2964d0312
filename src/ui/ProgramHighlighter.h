// Colours of a program's text by the language's own item rules: comments,
// labels, command words, numbers and relative operands, quoted items.
#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace pz {

class ProgramHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  explicit ProgramHighlighter(QTextDocument* document);

 protected:
  void highlightBlock(const QString& text) override;
};

}  // namespace pz
