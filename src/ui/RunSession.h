// The interpreter as the window drives it: the store in its place, the
// persistent image with its log of lines, the panel of field texts, and runs
// that go on in timed batches from the event loop.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <string>

#include "engine/Interpreter.h"
#include "base/Key.h"
#include "engine/Panel.h"
#include "turtle/ImageSurface.h"
#include "ui/LoggedSurface.h"
#include "vars/StorePlace.h"
#include "vars/VariableStore.h"

namespace pz {

class RunSession : public QObject {
  Q_OBJECT

 public:
  // Statements run for about this long before the event loop gets its turn.
  static constexpr qint64 kBatchNanoseconds = 10'000'000;
  // The clock is read after this many statements.
  static constexpr int kStepsPerClockCheck = 256;
  // Progress is shown at most once in this time (about 60 times a second).
  static constexpr qint64 kFrameMilliseconds = 16;

  // Places the store for `appFolder` and creates it empty.
  explicit RunSession(std::string appFolder, QObject* parent = nullptr);
  ~RunSession() override;

  TextPanel& Panel() { return panel_; }
  const QImage& Image() const { return image_.Image(); }
  const LoggedSurface& Drawing() const { return surface_; }
  const std::string& StoreFolder() const { return place_.Folder(); }
  std::string StorePath() const { return store_.Path(); }
  const std::string& ProgramName() const { return interpreter_.ProgramName(); }
  bool Running() const { return timer_.isActive(); }

  // The pixels changed since the last call.
  QRect TakeDirty();

  // Starts a run of the program file the user named (a bare name is looked up
  // beside the application too). Returns none when the run goes on, else the
  // key of the failure that kept it from starting.
  Key Begin(const QString& programName);
  // Ends a run after the current statement, quietly.
  void Stop();
  // Runs the command display's text as one statement; the key is informative.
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

 private:
  void runBatch();
  Key runSteps();
  void end(Key key);
  void removeAll();

  std::string appFolder_;
  StorePlace place_;
  VariableStore store_;
  ImageSurface image_;
  LoggedSurface surface_{image_};
  TextPanel panel_;
  Interpreter interpreter_{panel_, surface_, store_};
  QTimer timer_;
  QElapsedTimer sinceShown_;
  int cleanupId_ = 0;
};

}  // namespace pz
