// The program window's editor: plain text with the line numbers in a margin
// on its left, room in that margin for a marker, and the line end of every
// line kept with it so that a save writes the file's own line ends back.
// Its blocks are the run's lines: the characters a document would take for
// breaks stand in it as ShownText gives them, and every way text comes in
// or goes out (loading, typing, pasting, dropping, copying, saving) passes
// through that mapping.
// Its text is coloured by the language's item rules and its marks drawn in
// the colours of the palette (ProgramColours), taken anew when the palette
// changes.
#pragma once

#include <QFont>
#include <QList>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "ui/programwindow/ProgramColours.h"
#include "ui/programwindow/ProgramFile.h"

namespace pz {

class ProgramHighlighter;

// Layers of marks over the text, each set as a whole without touching the
// others: a band behind the line of the statement on display, a band behind
// a failing line (both set their text in the band's own text colour), a
// dotted underline under a warning's characters and a wavy one under a
// hint's.
enum class MarkLayer { run, failure, warning, hint };
inline constexpr std::size_t kMarkLayerCount = 4;

// `font` zoomed by `steps`: a point a step (never below 4 points), or a
// pixel a step for a font sized in pixels (never below 5).
QFont Zoomed(const QFont& font, int steps);

class ProgramEditor : public QPlainTextEdit {
  Q_OBJECT

 signals:
  // A paste or a drop brought nothing in: `why` says why (beyond the
  // editor's limits, a clipboard that does not answer).
  void pasteRefused(const QString& why);

 public:
  explicit ProgramEditor(QWidget* parent = nullptr);

  // Replaces the whole text by `lines` (lines joined by "\n") with their
  // line ends; the document counts as unchanged afterwards.
  void Load(const QString& lines, const std::vector<LineEnd>& ends);
  // The text with each line's own end, and `usual` after a line that has
  // none of its own (a line the user added).
  QString TextWithLineEnds(LineEnd usual) const;
  // The program's own text of a block: its line as the run reads it.
  static QString LineText(const QTextBlock& block);

  // Puts the marks of `layer` in place of its earlier ones: a band on the
  // block of each cursor for run and failure, an underline under each
  // cursor's selection for warning and hint. The layers are drawn in their
  // order, hint over warning over failure over run.
  void SetMarks(MarkLayer layer, const QList<QTextCursor>& marks);
  // A band on line `line` (from 1) for SetMarks; none beyond the text or
  // for line 0.
  QList<QTextCursor> LineMark(std::size_t line) const;
  // The text's size in steps from the default one (a point each, never
  // below 4 points); the margin follows it.
  void SetZoom(int steps);
  int Zoom() const { return zoom_; }
  // The colours the editor draws in, from its palette.
  const ProgramColours& Colours() const { return colours_; }
  // Shows line `line` (from 1) in the middle of the view when it is out of
  // sight; with `moveCursor`, the cursor goes to its start.
  void ShowLine(int line, bool moveCursor);
  // The block of line `line` (from 1), invalid beyond the text.
  QTextBlock Line(int line) const;

  // Width of the marker column at the margin's left edge, in pixels.
  int MarkerWidth() const;
  // Called whenever a visible line's number is painted, with the painter on
  // the margin and the marker column's rectangle on that line; the marker
  // (an arrow, a dot) is drawn there. Setting it repaints the margin.
  using MarkerPainter = std::function<void(QPainter& painter, const QTextBlock& block, const QRect& column)>;
  void SetMarkerPainter(MarkerPainter painter);
  // Repaints the margin, after what the marker painter shows has changed.
  void UpdateMargin();

  // The text of a paste or a drop goes in only when the text stays within
  // what the editor edits (kEditableBytes, kEditableLineChars); the reason
  // it did not, or nothing.
  std::optional<QString> PasteRefusal(const QString& shownLines) const;

  // The margin's width for the current number of lines.
  int MarginWidth() const;
  void PaintMargin(QPaintEvent* event);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  void dropEvent(QDropEvent* event) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void updateMarginWidth();
  void placeMargin();
  void dropEditedBand(int position, int removed, int added);
  void updateMarginArea(const QRect& rect, int dy);
  void applyMarks();
  QTextCharFormat markFormat(MarkLayer layer) const;

  QWidget* margin_ = nullptr;
  MarkerPainter markerPainter_;
  ProgramColours colours_;
  QFont defaultFont_;
  int zoom_ = 0;
  ProgramHighlighter* highlighter_ = nullptr;
  std::array<QList<QTextCursor>, kMarkLayerCount> marks_;
  bool movingWithin_ = false;  // a drop moves text of the editor itself
};

}  // namespace pz
