// The session as the window drives it: a Session (src/session) whose
// batches and slow pace run from Qt's event loop, its reports as signals,
// and the store removed when the window goes away without closing.
#pragma once

#include <QImage>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <string>

#include "base/Key.h"
#include "engine/Hint.h"
#include "engine/Panel.h"
#include "session/LoggedSurface.h"
#include "session/Session.h"
#include "ui/common/ImageView.h"
#include "ui/common/ProgramFileName.h"

namespace pz {

class RunSession : public QObject {
  Q_OBJECT

 public:
  // Places the store for `appFolder` and creates it empty.
  explicit RunSession(std::string appFolder, QObject* parent = nullptr);
  ~RunSession() override;

  TextPanel& Panel() { return session_.Panel(); }
  // The drawing's pixels, shared, not copied: see ImageView.
  QImage Image() const { return ImageView(session_.Image().Image()); }
  const LoggedSurface& Drawing() const { return session_.Drawing(); }
  LoggedSurface& Drawing() { return session_.Drawing(); }
  const std::string& StoreFolder() const { return session_.StoreFolder(); }
  std::string StorePath() const { return session_.StorePath(); }
  const VariableStore& Store() const { return session_.Store(); }
  const std::string& ProgramName() const { return session_.ProgramName(); }
  Session::State State() const { return session_.GetState(); }
  // True while a run goes on, held between two statements or not.
  bool Running() const { return session_.Running(); }
  // True while a run is held before its next statement.
  bool Paused() const { return session_.Held(); }
  std::size_t Line() const { return session_.Line(); }
  std::size_t NextLine() const { return session_.NextLine(); }
  long Steps() const { return session_.Steps(); }
  Hint SlipHint(Key key) { return session_.SlipHint(key); }
  std::vector<Warning> RunWarnings(Key ended) const { return session_.RunWarnings(ended); }
  std::string_view ProgramText() const { return session_.ProgramText(); }

  // Statements a second (1 to 30), or 0 for the fastest pace: see Session.
  void SetPace(int perSecond);
  int Pace() const { return session_.Pace(); }

  // The pixels changed since the last call.
  QRect TakeDirty() { return ToQRect(session_.TakeDirty()); }

  // Session::Start, Session::Step, Session::Resume, Session::Stop with the
  // program the user named; a key that kept a run from starting is also
  // sent as ended(). Begin runs a fastest-paced run's first batch, a
  // frame long, before it returns (the run may have ended by then).
  Key Begin(const ProgramFileName& programName);
  Key StepOne(const ProgramFileName& programName);
  void Resume();
  void Stop();
  Key SingleStep() { return session_.SingleStep(); }
  void Clear() { session_.Clear(); }
  // Stops a run and deletes the store, as the window closes.
  void Close() { session_.Close(); }

 signals:
  // Fields or drawing have changed: time to show them.
  void progressed();
  // A run has started, been held, gone on again or ended.
  void stateChanged();
  // The run has ended with `key`, or could not start because of it: none at
  // the end of the file, end, stopped or a failure.
  void ended(pz::Key key);

 private:
  void batch();
  void schedule();

  Session session_;
  QTimer timer_;      // the fastest pace's batches
  QTimer paceTimer_;  // the next statement of a slow pace
  int cleanupId_ = 0;
};

}  // namespace pz
