// The interpreter as the window drives it: the store in its place, the
// persistent image with its log of lines, the panel of field texts, and runs
// that go on from the event loop, in timed batches at the fastest pace or one
// statement at a time at a slow pace, and that can be held between two
// statements and moved on statement by statement.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <string>

#include "engine/Hint.h"
#include "engine/Interpreter.h"
#include "ui/common/RunPace.h"
#include "base/Key.h"
#include "engine/Panel.h"
#include "turtle/ImageSurface.h"
#include "ui/common/ImageView.h"
#include "ui/common/LoggedSurface.h"
#include "ui/common/ProgramFileName.h"
#include "vars/StorePlace.h"
#include "vars/VariableStore.h"

namespace pz {

class RunSession : public QObject {
  Q_OBJECT

 public:
  // Statements run for about this long before the event loop gets its turn
  // (the clock is read as BatchClock says).
  static constexpr qint64 kBatchNanoseconds = 10'000'000;
  // Progress is shown at most once in this time (about 60 times a second).
  static constexpr qint64 kFrameMilliseconds = 16;

  // Places the store for `appFolder` and creates it empty.
  explicit RunSession(std::string appFolder, QObject* parent = nullptr);
  ~RunSession() override;

  TextPanel& Panel() { return panel_; }
  // The drawing's pixels, shared, not copied: see ImageView.
  QImage Image() const { return ImageView(image_.Image()); }
  const LoggedSurface& Drawing() const { return surface_; }
  LoggedSurface& Drawing() { return surface_; }
  const std::string& StoreFolder() const { return place_.Folder(); }
  std::string StorePath() const { return store_.Path(); }
  const std::string& ProgramName() const { return interpreter_.ProgramName(); }
  // True while a run goes on, held between two statements or not.
  bool Running() const { return state_ != State::idle; }
  // True while a run is held before its next statement.
  bool Paused() const { return state_ == State::paused; }
  // The line on which the last statement run begins, and while the run is
  // held the line on which the next one begins (0 when there is none).
  std::size_t Line() const { return interpreter_.Line(); }
  std::size_t NextLine() const { return Paused() ? interpreter_.NextLine() : 0; }
  long Steps() const { return interpreter_.Steps(); }
  // The hint for a slip that the statement on display shows, when the run
  // ended with the failure `key`; read from the display and the store.
  Hint SlipHint(Key key) { return FindHint(panel_.Text(Field::display), key, store_); }

  // Statements a second (1 to 30), or 0 for the fastest pace, which runs in
  // timed batches and shows the progress about 60 times a second. At a slow
  // pace every statement is shown. A run that goes on takes the new pace at
  // once.
  void SetPace(int perSecond);
  int Pace() const { return pace_.PerSecond(); }

  // The pixels changed since the last call.
  QRect TakeDirty();

  // Starts a run of the program file the user named (a bare name is looked up
  // beside the application too). Returns none when the run goes on, else the
  // key of the failure that kept it from starting.
  Key Begin(const ProgramFileName& programName);
  // Ends a run after the current statement, quietly.
  void Stop();
  // Runs the next statement and holds the run before the one after it. An
  // idle session first starts a run as Begin() does, held before its first
  // statement; a run that goes on is held where it is and runs nothing more.
  // Returns none, or the key of the failure that kept a run from starting.
  Key StepOne(const ProgramFileName& programName);
  // A held run goes on at the pace.
  void Resume();
  // Runs the command display's text as one statement and reports the
  // progress, so that whatever shows the state shows it; the key is
  // informative.
  Key SingleStep();
  // Paints the nominal drawing range white; the turtle fields stay.
  void Clear();
  // Stops a run and deletes the store, as the window closes.
  void Close();

 signals:
  // Fields or drawing have changed: time to show them.
  void progressed();
  // The run has ended with `key`: none at the end of the file, end, stopped
  // or a failure.
  void finished(pz::Key key);
  // A run has started, been held, gone on again or ended.
  void stateChanged();

 private:
  enum class State { idle, running, paused };

  Key start(const ProgramFileName& programName);
  Key step();
  void setState(State state);
  void goOn();
  void runBatch();
  Key runSteps();
  void runPaced();
  void schedulePaced();
  void stepHeld();
  void end(Key key);
  void removeAll();

  std::string appFolder_;
  StorePlace place_;
  VariableStore store_;
  ImageSurface image_;
  LoggedSurface surface_{image_};
  TextPanel panel_;
  Interpreter interpreter_{panel_, surface_, store_};
  QTimer timer_;      // the fastest pace's batches
  QTimer paceTimer_;  // the next statement of a slow pace
  QElapsedTimer sinceShown_;
  int cleanupId_ = 0;
  RunPace pace_;
  State state_ = State::idle;
};

}  // namespace pz
