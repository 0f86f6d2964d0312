#include "ui/programwindow/ProgramWatch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <string>

#include "base/Key.h"
#include "engine/FieldMemo.h"
#include "engine/Hint.h"
#include "session/RunCommands.h"
#include "ui/common/RunSession.h"
#include "ui/programwindow/ProgramWindow.h"
#include "ui/programwindow/ShownText.h"
#include "ui/programwindow/TurtleOverlay.h"
#include "ui/programwindow/VariableList.h"

namespace pz {
namespace {

QString utf8(const char* text) { return QString::fromUtf8(text); }

constexpr const char* kPaceKey = "ProgramWindow/pace";
constexpr const char* kTurtleKey = "ProgramWindow/turtle";

// How many characters of the editor the first `bytes` of `statement` take.
qsizetype shownSize(const std::string& statement, std::size_t bytes) {
  return ShownText(QString::fromUtf8(statement.data(), qsizetype(bytes))).size();
}

// The characters of a hint: the statement is found in
// its line as the editor holds it (its first place there), and the hint's
// byte ranges of the statement become characters of that line.
QList<QTextCursor> hintMarks(const ProgramEditor& editor, std::size_t line, const std::string& statement,
                             const Hint& hint) {
  QTextBlock block = editor.Line(int(line));
  if (line == 0 || !block.isValid() || hint.marks.empty()) return {};
  qsizetype at = block.text().indexOf(ShownText(QString::fromStdString(statement)));
  if (at < 0) return {};
  QList<QTextCursor> marks;
  for (const ByteRange& range : hint.marks) {
    if (range.begin >= range.end || range.end > statement.size()) continue;
    qsizetype begin = at + shownSize(statement, range.begin);
    qsizetype end = at + shownSize(statement, range.end);
    QTextCursor mark(block);
    mark.setPosition(block.position() + int(begin));
    mark.setPosition(block.position() + int(end), QTextCursor::KeepAnchor);
    marks.push_back(mark);
  }
  return marks;
}

// Scrolls line `line` (from 1) into the middle of the view when it is out
// of sight; whether it scrolled. It works on the scroll bar's count of lines
// alone, which the document keeps at hand, and never moves the cursor.
bool keepInView(ProgramEditor& editor, std::size_t line) {
  QTextBlock block = editor.Line(int(line));
  if (line == 0 || !block.isValid()) return false;
  QScrollBar* bar = editor.verticalScrollBar();
  int shown = std::max(1, editor.viewport()->height() / std::max(1, editor.fontMetrics().lineSpacing()));
  int at = block.firstLineNumber(), top = bar->value();
  if (at >= top && at < top + shown - 1) return false;
  bar->setValue(at - shown / 2);
  return true;
}

// An arrow pointing right, filling the marker column on its line.
void paintArrow(QPainter& painter, const QRect& column, const QColor& colour) {
  QRectF r = QRectF(column).adjusted(1, 2, -1, -2);
  double mid = r.center().y(), half = std::min(r.height(), r.width()) / 2;
  QPolygonF arrow({QPointF(r.left(), mid - half), QPointF(r.left() + half * 1.6, mid), QPointF(r.left(), mid + half)});
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPolygon(arrow);
  painter.restore();
}

}  // namespace

ProgramWatch::ProgramWatch(ProgramWindow& window, RunSession& session, QWidget& drawingArea)
    : QObject(&window), window_(window), session_(session) {
  buildControls();
  overlay_ = new TurtleOverlay(drawingArea);
  restoreSettings();
  window.Editor().SetMarkerPainter([this](QPainter& painter, const QTextBlock& block, const QRect& column) {
    if (arrowLine_ != 0 && std::size_t(block.blockNumber()) + 1 == arrowLine_) paintArrow(painter, column, window_.Editor().Colours().arrow);
  });
  connect(&window, &ProgramWindow::opened, this, &ProgramWatch::opened);
  connect(&window, &ProgramWindow::closed, this, &ProgramWatch::closed);
  connect(&session_, &RunSession::stateChanged, this, &ProgramWatch::stateChanged);
  connect(&session_, &RunSession::progressed, this, &ProgramWatch::showProgress);
  connect(&session_, &RunSession::ended, this, &ProgramWatch::runEnded);
}

// The pace and the turtle's check box in the window's row of controls, the
// variable list beside the text. Alt+S reaches the pace and Alt+T the check
// box, whose captions stay as they read.
void ProgramWatch::buildControls() {
  auto* label = new QLabel(utf8("速さ"));
  pace_ = new QComboBox;
  pace_->setObjectName("paceBox");
  pace_->setToolTip(utf8("1 秒に実行する文の数（Alt+S）"));
  for (int pace : kPaces) pace_->addItem(pace == 0 ? utf8("最速") : utf8("%1 文/秒").arg(pace), pace);
  label->setBuddy(pace_);
  turtle_ = new QCheckBox(utf8("タートルを表示"));
  turtle_->setObjectName("turtleBox");
  turtle_->setToolTip(utf8("描画エリアにタートルを表示します（Alt+T）"));
  QHBoxLayout& row = window_.ControlRow();
  row.addWidget(label);
  row.addWidget(pace_);
  row.addSpacing(12);
  row.addWidget(turtle_);
  row.addStretch(1);
  connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_S), &window_), &QShortcut::activated, pace_,
          [this] { pace_->setFocus(Qt::ShortcutFocusReason); });
  connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_T), &window_), &QShortcut::activated, turtle_,
          &QCheckBox::toggle);
  variables_ = new VariableList;
  window_.SideArea().addWidget(variables_);
  window_.ShowSideArea(true);
}

// The pace and the turtle as the user last left them (最速 and hidden the
// first time); they take effect while the window is open.
void ProgramWatch::restoreSettings() {
  auto settings = window_.Settings();
  int index = pace_->findData(settings->value(kPaceKey, 0).toInt());
  pace_->setCurrentIndex(index < 0 ? 0 : index);
  turtle_->setChecked(settings->value(kTurtleKey, false).toBool());
  connect(pace_, &QComboBox::currentIndexChanged, this, &ProgramWatch::paceChosen);
  connect(turtle_, &QCheckBox::toggled, this, &ProgramWatch::turtleChosen);
}

void ProgramWatch::keepSettings() const {
  auto settings = window_.Settings();
  settings->setValue(kPaceKey, chosenPace());
  settings->setValue(kTurtleKey, turtle_->isChecked());
}

int ProgramWatch::chosenPace() const { return pace_->currentData().toInt(); }

void ProgramWatch::opened() {
  session_.SetPace(chosenPace());
  turtleChosen();
  stateChanged();
  showProgress();
}

// Closed, the window leaves the run as it is without it: the fastest pace,
// no turtle, and a held run goes on, since nothing but the program window
// can move it on.
void ProgramWatch::closed() {
  session_.SetPace(0);
  overlay_->hide();
  session_.Resume();
}

void ProgramWatch::paceChosen() {
  keepSettings();
  if (window_.isVisible()) session_.SetPace(chosenPace());
}

void ProgramWatch::turtleChosen() {
  keepSettings();
  bool shown = window_.isVisible() && turtle_->isChecked();
  if (shown) PlaceTurtle();
  overlay_->setVisible(shown);
}

// A run that starts clears the last failure's marks; while it goes on, held
// or not, the text is read-only.
void ProgramWatch::stateChanged() {
  bool running = session_.Running();
  if (running != window_.Running() && running) {
    sinceScrolled_.start();
    window_.ClearFailure();
  }
  window_.SetRunning(running);
  window_.SetRunCommands(CommandsFor(session_.State()));
  if (!running) showArrow(0);
}

// At the fields' pace: the line of the statement on display, the arrow of a
// held run, the variables and the turtle.
void ProgramWatch::showProgress() {
  if (!window_.isVisible()) return;
  if (session_.Running()) showRunLine();
  showArrow(session_.NextLine());
  variables_->Refresh(session_.Store());
  if (overlay_->isVisible()) PlaceTurtle();
}

void ProgramWatch::showRunLine() {
  std::size_t line = session_.Line();
  if (line == shownLine_) return;
  shownLine_ = line;
  ProgramEditor& editor = window_.Editor();
  editor.SetMarks(MarkLayer::run, editor.LineMark(line));
  bool fast = session_.Pace() == 0 && !session_.Paused();
  if (fast && sinceScrolled_.elapsed() < kFastScrollMilliseconds) return;
  if (keepInView(editor, line)) sinceScrolled_.start();
}

void ProgramWatch::showArrow(std::size_t line) {
  if (line == arrowLine_) return;
  arrowLine_ = line;
  keepInView(window_.Editor(), line);
  window_.Editor().UpdateMargin();
}

void ProgramWatch::PlaceTurtle() {
  TurtleState next;
  if (ReadFields(session_.Panel(), next)) PlaceTurtle(next);
}

void ProgramWatch::PlaceTurtle(const TurtleState& next) { overlay_->Place(next.x, next.y, next.r); }

// The end of a run: the highlight goes; a failure marks its line, says what
// failed in the status line and puts the cursor there.
void ProgramWatch::runEnded(Key key) {
  shownLine_ = 0;
  window_.Editor().SetMarks(MarkLayer::run, {});
  showArrow(0);
  if (IsFailure(key)) return markFailure(key);
  window_.AddRunWarnings(session_.ProgramText(), session_.RunWarnings(key));
}

// The status line keeps the short text; the hint area has it with the
// whole hint; the cursor goes to the start of the failing statement.
void ProgramWatch::markFailure(Key key) {
  std::size_t line = key == Key::nofile ? 0 : session_.Line();
  ProgramEditor& editor = window_.Editor();
  editor.SetMarks(MarkLayer::failure, editor.LineMark(line));
  Hint hint = session_.SlipHint(key);
  QString status = QString::fromStdString(FailureStatus(key, line));
  window_.SetStatus(status);
  window_.SetFailureText(hint.Empty() ? status : status + "\n" + QString::fromStdString(hint.text));
  const std::string& statement = session_.Panel().Text(Field::display);
  editor.SetMarks(MarkLayer::hint, hintMarks(editor, line, statement, hint));
  if (line == 0) return;
  editor.ShowLine(int(line), true);
  QTextBlock block = editor.Line(int(line));
  qsizetype at = statement.empty() ? -1 : block.text().indexOf(ShownText(QString::fromStdString(statement)));
  if (at <= 0) return;
  QTextCursor cursor(block);
  cursor.setPosition(block.position() + int(at));
  editor.setTextCursor(cursor);
}

}  // namespace pz
