// A run as any host drives it, with a timer of its own: the store in its
// place, the persistent image with its log of lines, the panel of field
// texts, and the run's states with the moves between them.
//
//   idle      no run. start goes to running or stepping (by the pace); a
//             step starts a run held before its first statement and runs it.
//   running   the fastest pace: each Batch(deadline) runs statements until
//             the deadline, and the host calls it again at once.
//   stepping  a slow pace: each Batch runs the one statement that is due,
//             and NextBatch() says when the next one is.
//   held      between two statements; nothing runs until Step (one
//             statement, then held again) or Resume.
//
// Every state but idle goes back to idle when the run ends: at the end of
// the file, at end, stopped, or failing. The host hears of it through
// `Reports`, each at the moment it happens: progress (the fields or the
// drawing changed: time to show them), a change of state, and the end of a
// run with its key, which a run that cannot start reports too. A report may
// call the session again; none comes from its destruction.
//
// A desktop session places its store beside the application and reads the
// programs it runs from their files (Session.cpp and SessionFiles.cpp); a
// session in memory keeps its store in a folder its host gives and is handed
// the programs' bytes (Session.cpp alone, for a host without files of its
// own, such as the browser's).
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/Key.h"
#include "engine/Hint.h"
#include "engine/Interpreter.h"
#include "engine/Panel.h"
#include "engine/Warnings.h"
#include "session/LoggedSurface.h"
#include "session/RunPace.h"
#include "turtle/ImageSurface.h"
#include "vars/VariableStore.h"

namespace pz {

class StorePlace;

class Session {
 public:
  using Clock = std::chrono::steady_clock;
  enum class State { idle, running, stepping, held };

  // At the fastest pace a host gives each batch about this long before its
  // own events get their turn (the clock is read as BatchClock says)...
  static constexpr Clock::duration kBatch = std::chrono::milliseconds(10);
  // ...and progress is reported at most once in this time (about 60 times
  // a second). At a slow pace, and held, every statement is reported.
  static constexpr Clock::duration kFrame = std::chrono::milliseconds(16);

  struct Reports {
    std::function<void()> progressed;
    std::function<void()> stateChanged;
    std::function<void(Key)> ended;  // none at the end of the file, end, stopped, a failure
  };

  // Places the store for `appFolder` and creates it empty. `now` is the
  // clock of the pace and the frames; tests give one of their own.
  explicit Session(std::string appFolder, std::function<Clock::time_point()> now = Clock::now);
  // A session in memory: its store is made empty in `storeFolder`, which the
  // host keeps for it, and Start and Step take a program's bytes (UTF-8 or
  // Shift_JIS) where a desktop session takes its file's name.
  struct InMemory {
    std::string storeFolder;
  };
  explicit Session(InMemory where, std::function<Clock::time_point()> now = Clock::now);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void SetReports(Reports reports) { reports_ = std::move(reports); }

  TextPanel& Panel() { return panel_; }
  const TextPanel& Panel() const { return panel_; }
  const ImageSurface& Image() const { return image_; }
  const LoggedSurface& Drawing() const { return surface_; }
  LoggedSurface& Drawing() { return surface_; }
  const std::string& AppFolder() const { return appFolder_; }
  const std::string& StoreFolder() const { return storeFolder_; }
  std::string StorePath() const { return store_.Path(); }
  const VariableStore& Store() const { return store_; }
  VariableStore& Store() { return store_; }
  const std::string& ProgramName() const { return interpreter_.ProgramName(); }

  State GetState() const { return state_; }
  // True while a run goes on, held between two statements or not.
  bool Running() const { return state_ != State::idle; }
  bool Held() const { return state_ == State::held; }
  // The line on which the last statement run begins, and while the run is
  // held the line on which the next one begins (0 when there is none).
  std::size_t Line() const { return interpreter_.Line(); }
  std::size_t NextLine() const { return Held() ? interpreter_.NextLine() : 0; }
  long Steps() const { return interpreter_.Steps(); }
  // The hint for a slip that the statement on display shows, when the run
  // ended with the failure `key`; read from the display, the store and the
  // program's labels.
  Hint SlipHint(Key key) { return FindHint(panel_.Text(Field::display), key, store_, interpreter_.ProgramText()); }
  // The warnings of the last run's program after it ended with `ended`,
  // those of what the run drew among them; their ranges are bytes of
  // ProgramText(). Nothing when the run drew nothing to warn of: the text's
  // own warnings a host has already found from the text it shows, and
  // reading a long program again at every run's end would cost its time.
  std::vector<Warning> RunWarnings(Key ended) const {
    const DrawingRecord& drawn = interpreter_.Drawing();
    if (drawn.lineRequested || drawn.penUpRunLine == 0) return {};
    return FindWarnings(interpreter_.ProgramText(), ended, drawn);
  }
  std::string_view ProgramText() const { return interpreter_.ProgramText(); }
  // What the current or last run drew, as the warnings read it.
  const DrawingRecord& Drawn() const { return interpreter_.Drawing(); }

  // Statements a second (1 to 30), or 0 for the fastest pace. A run that
  // goes on takes the new pace at once: running and stepping turn into each
  // other, the next statement of a slow pace is due at once.
  void SetPace(int perSecond);
  int Pace() const { return pace_.PerSecond(); }
  // At most this many statements in a run (0: no limit); the statement
  // past them is not run, and the run ends stopped there, as a run of
  // pz-run --max-steps does. Counts from the next run's start and for the
  // run that goes on.
  void SetStepLimit(long steps) { stepLimit_ = steps > 0 ? steps : 0; }

  // The pixels changed since the last call.
  PixelRect TakeDirty();

  // Starts a run of the program `shown` (as the user named it), opened
  // through `bytes` (a bare name is looked up beside the application too;
  // in memory, the program's bytes themselves).
  // Nothing happens while a run goes on. Returns none when the run goes on,
  // else the key that kept it from starting, which is reported as the end.
  Key Start(std::string_view shown, std::string_view bytes);
  // The step: idle, starts a run as Start does, held, and runs its first
  // statement; running or stepping, holds the run where it is; held, runs
  // the next statement and holds the run before the one after it. The run
  // ends when that statement fails, is end or was the last. Returns none,
  // or the key that kept a run from starting.
  Key Step(std::string_view shown, std::string_view bytes);
  // Running or stepping: the run is held before its next statement.
  void Hold();
  // Held: the run goes on at the pace.
  void Resume();
  // Ends a run after the current statement, quietly (stopped).
  void Stop();

  // The host's timer. Running: statements until `deadline` (or the run's
  // end), then progress when a frame is due. Stepping: the statement that
  // is due, if it is, and its progress. Otherwise nothing.
  void Batch(Clock::time_point deadline);
  // When the host is to call Batch next: at once while running, when the
  // next statement is due while stepping, never otherwise.
  std::optional<Clock::time_point> NextBatch() const;

  // Runs the command display's text as one statement, outside any run, and
  // reports progress; the key is informative.
  Key SingleStep();
  // Paints the nominal drawing range white; the turtle fields stay.
  void Clear();
  // Stops a run and deletes the store, as the host closes.
  void Close();
  // The store and a folder of the session's own go, for a host that ends
  // without closing (its display lost); the session is then spent.
  void RemoveAll();

 private:
  // Starts the interpreter on a program as the session reads programs.
  using Opener = Key (*)(Interpreter& interpreter, const std::string& appFolder, std::string_view shown,
                         std::string_view bytes);
  static Key openFile(Interpreter& interpreter, const std::string& appFolder, std::string_view shown,
                      std::string_view bytes);
  static Key openBytes(Interpreter& interpreter, const std::string& appFolder, std::string_view shown,
                       std::string_view bytes);
  static std::shared_ptr<StorePlace> choosePlace(const std::string& appFolder);

  Key start(std::string_view shown, std::string_view bytes);
  Key step();
  Key failedStart(Key key);
  void setState(State state);
  void goOn();
  Key runUntil(Clock::time_point deadline);
  void stepHeld();
  void end(Key key);
  void progressed();

  std::string appFolder_;
  std::function<Clock::time_point()> now_;
  Opener open_;
  std::shared_ptr<StorePlace> place_;  // a desktop store's place, held while the session lives
  std::string storeFolder_;
  VariableStore store_;
  ImageSurface image_;
  LoggedSurface surface_{image_};
  TextPanel panel_;
  Interpreter interpreter_{panel_, surface_, store_};
  RunPace pace_;
  State state_ = State::idle;
  long stepLimit_ = 0;
  Clock::time_point shown_{};    // when progress was last reported at the fastest pace
  Clock::time_point nextDue_{};  // when the next statement of a slow pace is due
  Reports reports_;
};

// The state's name, as the host's status shows it to developers and tests.
std::string_view StateName(Session::State state);

}  // namespace pz
