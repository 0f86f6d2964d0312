// The program window's colours follow the language's item rules: where a
// run cuts items, what makes a comment or a label, which first word is a
// command word, and which operands are numbers.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextLayout>

#include "ui/programwindow/ProgramEditor.h"
#include "ui/programwindow/ProgramHighlighter.h"

namespace pz::test {
namespace {

using K = ItemKind;

struct Piece {
  const char* text;  // the piece as it stands in the line
  ItemKind kind;
};

struct LineCase {
  const char* line;
  std::vector<Piece> pieces;
};

// The pieces of `line` as texts and kinds, for readable comparisons.
std::vector<std::pair<QString, ItemKind>> pieces(const QString& line) {
  std::vector<std::pair<QString, ItemKind>> out;
  for (const ItemSpan& s : ProgramSpans(line)) out.emplace_back(line.mid(s.start, s.length), s.kind);
  return out;
}

TEST(ProgramSpans, FollowTheItemRules) {
  std::vector<LineCase> cases = {
      {"' note, run 100", {{"' note", K::comment}, {"run", K::command}, {"100", K::number}}},
      {"  :top", {{":top", K::label}}},
      {"goto :top", {{"goto", K::command}, {":top", K::label}}},
      {"if x = 5 then :top", {{"if", K::command}, {"5", K::number}, {"then", K::keyword}, {":top", K::label}}},
      {"let x = ++1.5e3", {{"let", K::command}, {"++1.5e3", K::relative}}},
      {"cal y = --x", {{"cal", K::command}, {"--x", K::relative}}},
      {"rot -90,point 10  20", {{"rot", K::command}, {"-90", K::number}, {"point", K::command},
                                {"10", K::number}, {"20", K::number}}},
      // A comment after a statement needs its comma: here "'" is an operand.
      {"run 100 ' note", {{"run", K::command}, {"100", K::number}}},
      // Command words are lower case; full-width digits are no number.
      {"Pen 1, run １００", {{"1", K::number}, {"run", K::command}}},
      // A tab is no separator: the first word is "run100".
      {"run\t100", {}},
      {"dim run", {{"dim", K::command}}},
      // A quoted item: its quotes, its statement, what the run drops after it.
      {"\"run 100\"xyz , pen 1", {{"\"run 100\"", K::quoted}, {"run", K::command}, {"100", K::number},
                                   {"xyz", K::dropped}, {"pen", K::command}, {"1", K::number}}},
      // An unclosed quote runs to the end of the line, commas included.
      {"\"' open, run 1", {{"\"' open, run 1", K::comment}}},
      {"\":end\"", {{"\":end\"", K::label}}},
      // Positions count UTF-16 units: a character beyond the BMP takes two.
      {"run 𝟘, pen 1", {{"run", K::command}, {"pen", K::command}, {"1", K::number}}},
      {"", {}},
      {" , ,", {}},
  };
  for (const LineCase& c : cases) {
    QString line = QString::fromUtf8(c.line);
    std::vector<std::pair<QString, ItemKind>> expected;
    for (const Piece& p : c.pieces) expected.emplace_back(QString::fromUtf8(p.text), p.kind);
    EXPECT_EQ(pieces(line), expected) << c.line;
  }
}

// The document shows those pieces in their formats, line by line.
TEST(ProgramHighlighter, ColoursTheEditorsLines) {
  ProgramEditor editor;
  auto* highlighter = editor.document()->findChild<ProgramHighlighter*>();
  ASSERT_NE(highlighter, nullptr);
  editor.Load("' start\n:top\nrun 100, goto :top", {LineEnd::lf, LineEnd::lf});
  struct Expected {
    int line, start, length;
    ItemKind kind;
  };
  for (Expected e : {Expected{1, 0, 7, K::comment}, Expected{2, 0, 4, K::label}, Expected{3, 0, 3, K::command},
                     Expected{3, 4, 3, K::number}, Expected{3, 9, 4, K::command}, Expected{3, 14, 4, K::label}}) {
    QList<QTextLayout::FormatRange> formats = editor.Line(e.line).layout()->formats();
    bool found = std::any_of(formats.begin(), formats.end(), [&](const QTextLayout::FormatRange& r) {
      return r.start == e.start && r.length == e.length && r.format == highlighter->Format(e.kind);
    });
    EXPECT_TRUE(found) << "line " << e.line << " at " << e.start;
  }
}

}  // namespace
}  // namespace pz::test
