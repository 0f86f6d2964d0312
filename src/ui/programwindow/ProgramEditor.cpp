#include "ui/programwindow/ProgramEditor.h"

#include <QFontDatabase>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlockUserData>
#include <QTextDocument>

#include "ui/common/PastedText.h"
#include "ui/programwindow/ProgramHighlighter.h"
#include "ui/programwindow/ShownText.h"

namespace pz {
namespace {

// The end a line had in the file, kept with its block; a block made by the
// user has none and gets the file's usual end.
class LineEndData : public QTextBlockUserData {
 public:
  explicit LineEndData(LineEnd end) : end(end) {}
  LineEnd end;
};

// The margin widget: it only forwards its painting to the editor.
class Margin : public QWidget {
 public:
  explicit Margin(ProgramEditor* editor) : QWidget(editor), editor_(editor) {}
  QSize sizeHint() const override { return {editor_->MarginWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { editor_->PaintMargin(event); }

 private:
  ProgramEditor* editor_;
};

constexpr int kNumberPadding = 6;

QString utf8(const char* text) { return QString::fromUtf8(text); }

// The bytes of a piece of the editor's text in UTF-8, a block's end (U+2029
// in a selection) one byte as a line end.
std::size_t utf8Size(QStringView text) {
  std::size_t bytes = 0;
  for (QChar c : text) {
    char16_t u = c.unicode();
    bytes += u < 0x80 || u == QChar::ParagraphSeparator ? 1 : u < 0x800 || c.isSurrogate() ? 2 : 3;
  }
  return bytes;
}

QString tooLargeToPaste() { return utf8("貼り付けると 2 MB を超えるため、貼り付けませんでした"); }

// Text from outside (a paste, a drop) in the editor's form: its lines ended
// as the run ends them, each end a block break.
QString shownLines(const QString& text) {
  QString lines = text;
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  lines.replace(QChar('\r'), QChar('\n'));
  return ShownText(lines);
}

}  // namespace

ProgramEditor::ProgramEditor(QWidget* parent)
    : QPlainTextEdit(parent), margin_(new Margin(this)), colours_(ColoursFor(palette())) {
  setObjectName("ProgramEditor");
  highlighter_ = new ProgramHighlighter(document(), colours_);
  defaultFont_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  setFont(defaultFont_);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setTabChangesFocus(false);
  connect(this, &QPlainTextEdit::blockCountChanged, this, &ProgramEditor::updateMarginWidth);
  connect(this, &QPlainTextEdit::updateRequest, this, &ProgramEditor::updateMarginArea);
  connect(document(), &QTextDocument::contentsChange, this, &ProgramEditor::dropEditedBand);
  updateMarginWidth();
}

// setPlainText makes one block per "\n"; each gets its end from `ends`.
void ProgramEditor::Load(const QString& lines, const std::vector<LineEnd>& ends) {
  setPlainText(ShownText(lines));
  QTextBlock block = document()->firstBlock();
  for (std::size_t i = 0; i < ends.size() && block.isValid(); ++i, block = block.next())
    block.setUserData(new LineEndData(ends[i]));
  document()->setModified(false);
}

// block.text() keeps every character as typed (toPlainText would turn a
// no-break space into a blank).
QString ProgramEditor::TextWithLineEnds(LineEnd usual) const {
  QString text;
  for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
    text += LineText(block);
    if (!block.next().isValid()) break;
    auto* data = static_cast<LineEndData*>(block.userData());
    text += QString::fromLatin1(LineEndBytes(data ? data->end : usual));
  }
  return text;
}

QString ProgramEditor::LineText(const QTextBlock& block) { return RealText(block.text()); }

// Typed text that holds a character of the stand-ins' set goes in as the
// editor's form of it, so that a typed stand-in stays the character typed.
void ProgramEditor::keyPressEvent(QKeyEvent* event) {
  if (isReadOnly() || !NeedsStandIns(event->text())) return QPlainTextEdit::keyPressEvent(event);
  insertPlainText(ShownText(event->text()));
  event->accept();
}

void ProgramEditor::inputMethodEvent(QInputMethodEvent* event) {
  if (isReadOnly() || !NeedsStandIns(event->commitString())) return QPlainTextEdit::inputMethodEvent(event);
  QInputMethodEvent shown(event->preeditString(), event->attributes());
  shown.setCommitString(ShownText(event->commitString()), event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&shown);
  event->accept();
}

// A copy holds the program's own characters, its lines ended by LF.
// selectedText() ends each block with U+2029 and keeps every other
// character (a no-break space too).
QMimeData* ProgramEditor::createMimeDataFromSelection() const {
  const QStringList blocks = textCursor().selectedText().split(QChar::ParagraphSeparator);
  QStringList lines;
  lines.reserve(blocks.size());
  for (const QString& block : blocks) lines.push_back(RealText(block));
  auto* data = new QMimeData;
  data->setText(lines.join('\n'));
  return data;
}

// The clipboard of another program may have text: it is asked only when
// the paste comes, within its time limit (never for a menu's 貼り付け).
bool ProgramEditor::canInsertFromMimeData(const QMimeData* source) const {
  QClipboard::Mode mode;
  if (IsForeignClipboard(source, mode)) return !isReadOnly();
  return QPlainTextEdit::canInsertFromMimeData(source);
}

// Text moved by a drag within the editor was taken out before it goes in
// again: it goes in whatever the limits, as refusing it would lose it.
void ProgramEditor::dropEvent(QDropEvent* event) {
  movingWithin_ = (event->source() == this || event->source() == viewport()) && event->dropAction() == Qt::MoveAction;
  QPlainTextEdit::dropEvent(event);
  movingWithin_ = false;
}

void ProgramEditor::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly() || !source) return;
  if (movingWithin_) {
    insertPlainText(shownLines(source->text()));
    return;
  }
  QClipboard::Mode mode;
  PastedText pasted;
  if (IsForeignClipboard(source, mode)) pasted = ReadPastedText(mode, kEditableBytes);
  else if (source->hasText()) pasted = {PastedText::State::text, source->text()};
  switch (pasted.state) {
    case PastedText::State::none: return;
    case PastedText::State::noAnswer: return emit pasteRefused(utf8("クリップボードが応答しません"));
    case PastedText::State::tooLarge: return emit pasteRefused(tooLargeToPaste());
    case PastedText::State::text: break;
  }
  QString lines = shownLines(pasted.text);
  if (std::optional<QString> why = PasteRefusal(lines)) return emit pasteRefused(*why);
  insertPlainText(lines);
  ensureCursorVisible();
}

// The text after the paste in place of the selection: its size, and the
// lines it makes (the first and the last joined to what stands before and
// after the selection on their lines).
std::optional<QString> ProgramEditor::PasteRefusal(const QString& shownLines) const {
  if (std::size_t(shownLines.size()) > kEditableBytes) return tooLargeToPaste();
  QTextCursor cursor = textCursor();
  std::size_t bytes = utf8Size(shownLines);
  for (QTextBlock block = document()->firstBlock(); block.isValid() && bytes <= kEditableBytes; block = block.next())
    bytes += utf8Size(block.text()) + (block.next().isValid() ? 1 : 0);
  if (bytes - utf8Size(cursor.selectedText()) > kEditableBytes) return tooLargeToPaste();
  QTextBlock first = document()->findBlock(cursor.selectionStart());
  QTextBlock last = document()->findBlock(cursor.selectionEnd());
  qsizetype before = cursor.selectionStart() - first.position();
  qsizetype after = last.position() + last.length() - 1 - cursor.selectionEnd();
  qsizetype start = 0;
  for (;;) {
    qsizetype end = shownLines.indexOf('\n', start);
    qsizetype length = (end < 0 ? shownLines.size() : end) - start;
    if (start == 0) length += before;
    if (end < 0) length += after;
    if (length > kEditableLineChars)
      return utf8("貼り付けると 1 行が 10,000 文字を超えるため、貼り付けませんでした");
    if (end < 0) return std::nullopt;
    start = end + 1;
  }
}

void ProgramEditor::SetMarks(MarkLayer layer, const QList<QTextCursor>& marks) {
  marks_[std::size_t(layer)] = marks;
  applyMarks();
}

QList<QTextCursor> ProgramEditor::LineMark(std::size_t line) const {
  QTextBlock block = Line(int(line));
  if (line == 0 || !block.isValid()) return {};
  return {QTextCursor(block)};
}

QTextCharFormat ProgramEditor::markFormat(MarkLayer layer) const {
  QTextCharFormat format;
  switch (layer) {
    case MarkLayer::run:
    case MarkLayer::failure: {
      bool run = layer == MarkLayer::run;
      format.setBackground(run ? colours_.runBand : colours_.failureBand);
      format.setForeground(run ? colours_.runText : colours_.failureText);
      format.setProperty(QTextFormat::FullWidthSelection, true);
      break;
    }
    case MarkLayer::warning:
      format.setUnderlineStyle(QTextCharFormat::DotLine);
      format.setUnderlineColor(colours_.warningUnderline);
      break;
    case MarkLayer::hint:
      format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
      format.setUnderlineColor(colours_.hintUnderline);
      break;
  }
  return format;
}

void ProgramEditor::applyMarks() {
  QList<QTextEdit::ExtraSelection> all;
  for (std::size_t layer = 0; layer < kMarkLayerCount; ++layer) {
    QTextCharFormat format = markFormat(MarkLayer(layer));
    for (const QTextCursor& cursor : marks_[layer]) all.push_back({cursor, format});
  }
  setExtraSelections(all);
}

// A new palette (a change of theme) gives the text, the marks and the
// margin their new colours.
void ProgramEditor::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() != QEvent::PaletteChange) return;
  colours_ = ColoursFor(palette());
  highlighter_->SetColours(colours_);
  applyMarks();
  UpdateMargin();
}

QTextBlock ProgramEditor::Line(int line) const { return document()->findBlockByNumber(line - 1); }

void ProgramEditor::ShowLine(int line, bool moveCursor) {
  QTextBlock block = Line(line);
  if (!block.isValid()) return;
  QTextCursor cursor(block);
  if (moveCursor) setTextCursor(cursor);
  QRect place = cursorRect(cursor);
  if (viewport()->rect().contains(place)) return;
  QTextCursor kept = textCursor();
  setTextCursor(cursor);
  centerCursor();
  if (!moveCursor) setTextCursor(kept);
}

int ProgramEditor::MarkerWidth() const { return fontMetrics().height(); }

void ProgramEditor::SetMarkerPainter(MarkerPainter painter) {
  markerPainter_ = std::move(painter);
  UpdateMargin();
}

void ProgramEditor::UpdateMargin() { margin_->update(); }

int ProgramEditor::MarginWidth() const {
  int digits = QString::number(std::max(1, blockCount())).size();
  return MarkerWidth() + fontMetrics().horizontalAdvance(QChar('9')) * std::max(digits, 2) + kNumberPadding;
}

void ProgramEditor::updateMarginWidth() { setViewportMargins(MarginWidth(), 0, 0, 0); }

void ProgramEditor::updateMarginArea(const QRect& rect, int dy) {
  if (dy != 0) margin_->scroll(0, dy);
  else margin_->update(0, rect.y(), margin_->width(), rect.height());
}

void ProgramEditor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  placeMargin();
}

void ProgramEditor::placeMargin() {
  QRect area = contentsRect();
  margin_->setGeometry(area.left(), area.top(), MarginWidth(), area.height());
}

QFont Zoomed(const QFont& font, int steps) {
  QFont zoomed = font;
  if (font.pointSizeF() > 0) zoomed.setPointSizeF(std::max(4.0, font.pointSizeF() + steps));
  else zoomed.setPixelSize(std::max(5, font.pixelSize() + steps));
  return zoomed;
}

void ProgramEditor::SetZoom(int steps) {
  zoom_ = steps;
  setFont(Zoomed(defaultFont_, steps));
  updateMarginWidth();
  placeMargin();
  UpdateMargin();
}

// An edit of a failing line takes its band and the hint's underlines on it
// away: they were made on the text as it was.
void ProgramEditor::dropEditedBand(int position, int removed, int added) {
  auto& failure = marks_[std::size_t(MarkLayer::failure)];
  if (failure.isEmpty() || (removed == 0 && added == 0)) return;
  QTextBlock first = document()->findBlock(position), last = document()->findBlock(position + added);
  bool edited = std::any_of(failure.begin(), failure.end(), [&](const QTextCursor& band) {
    int line = band.block().blockNumber();
    return line >= first.blockNumber() && line <= (last.isValid() ? last.blockNumber() : line);
  });
  if (!edited) return;
  failure.clear();
  marks_[std::size_t(MarkLayer::hint)].clear();
  applyMarks();
}

// Numbers right-aligned after the marker column, for the visible lines only.
void ProgramEditor::PaintMargin(QPaintEvent* event) {
  QPainter painter(margin_);
  painter.fillRect(event->rect(), colours_.marginBack);
  painter.setFont(font());
  QTextBlock block = firstVisibleBlock();
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  int numberWidth = margin_->width() - MarkerWidth() - kNumberPadding / 2;
  while (block.isValid() && top <= event->rect().bottom()) {
    int height = qRound(blockBoundingRect(block).height());
    if (block.isVisible() && top + height >= event->rect().top()) {
      QRect column(0, top, MarkerWidth(), fontMetrics().height());
      if (markerPainter_) markerPainter_(painter, block, column);
      painter.setPen(colours_.marginText);
      painter.drawText(MarkerWidth(), top, numberWidth, fontMetrics().height(), Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
    }
    top += height;
    block = block.next();
  }
}

}  // namespace pz
