// What the program window shows of the runs of the session:
// the line of the statement on display and, while the run is held, where the
// next one begins; the failing line and a short text for its failure; the
// variables of the store; the turtle over the drawing area; and the pace.
// It lives as long as the program window and watches only while it is open:
// closed, the run goes at the fastest pace and the turtle is hidden.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QElapsedTimer>
#include <QObject>
#include <QWidget>
#include <cstddef>

#include "base/Key.h"
#include "turtle/Turtle.h"

namespace pz {

class ProgramWindow;
class RunSession;
class TurtleOverlay;
class VariableList;

class ProgramWatch : public QObject {
  Q_OBJECT

 public:
  // The paces offered, in statements a second; 0 is 最速.
  static constexpr int kPaces[] = {0, 30, 20, 10, 5, 3, 2, 1};
  // At the fastest pace the text scrolls to the line on display at most
  // once in this time, the first time this long after the start: laying out
  // the lines that come into view takes the editor 2 to 11 ms, which at
  // every frame would slow the run by a third. Held, stepped or slow runs
  // scroll whenever the line leaves the view.
  static constexpr int kFastScrollMilliseconds = 250;

  // Adds the pace, the turtle's check box and the variable list to
  // `window`, the turtle over `drawingArea`, and follows the runs of
  // `session`.
  ProgramWatch(ProgramWindow& window, RunSession& session, QWidget& drawingArea);

  QComboBox& PaceBox() { return *pace_; }
  QCheckBox& TurtleBox() { return *turtle_; }
  VariableList& Variables() { return *variables_; }
  TurtleOverlay& Turtle() { return *overlay_; }
  // The line that the margin's arrow points at; 0 when there is none.
  std::size_t ArrowLine() const { return arrowLine_; }
  // The turtle where the next statement starts: at the state the panel's
  // fields read as (ReadFields), or at `next`. A field beyond its type
  // leaves the turtle where it is.
  void PlaceTurtle();
  void PlaceTurtle(const TurtleState& next);

 private:
  void buildControls();
  void restoreSettings();
  void keepSettings() const;
  void opened();
  void closed();
  void paceChosen();
  void turtleChosen();
  void stateChanged();
  void showProgress();
  void showRunLine();
  void showArrow(std::size_t line);
  void runEnded(Key key);
  void markFailure(Key key);
  int chosenPace() const;

  ProgramWindow& window_;
  RunSession& session_;
  QComboBox* pace_ = nullptr;
  QCheckBox* turtle_ = nullptr;
  VariableList* variables_ = nullptr;
  TurtleOverlay* overlay_ = nullptr;  // a child of the drawing area, which outlives this
  std::size_t shownLine_ = 0;  // the line highlighted now; 0 when none
  std::size_t arrowLine_ = 0;
  QElapsedTimer sinceScrolled_;  // since the run started or the text last scrolled to its line
};

}  // namespace pz
