/*
 * Attaches to a document and leaves its text formats unchanged.
 */
#include "ui/ProgramHighlighter.h"

namespace pz {

ProgramHighlighter::ProgramHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}

void ProgramHighlighter::highlightBlock(const QString&) {}

}  // namespace pz
