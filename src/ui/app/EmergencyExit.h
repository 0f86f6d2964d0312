// How the window goes away when it is told to by a signal, or loses its
// display, without a question on the way. SIGTERM, SIGHUP, SIGINT, SIGQUIT,
// SIGUSR1, SIGUSR2, SIGALRM and SIGXCPU close
// the windows through the event loop as their close boxes do; when Qt ends
// the process itself (its X connection lost, it calls exit()), an exit
// handler still runs what must not be lost and removes the store.
#pragma once

#include <QObject>

#include "ui/common/EmergencyTasks.h"

class QSocketNotifier;

namespace pz {

// Held by main for the window's life. Catches those signals (SIGXFSZ ignored) into
// a pipe that the event loop reads; there it runs the tasks, closes every
// window as the close box does, runs the cleanups and quits. Installs the exit
// handler that does the same (without windows) when the process ends from
// inside Qt. Once it is destroyed, at the normal end, nothing more is run.
class EmergencyExit : public QObject {
  Q_OBJECT

 public:
  explicit EmergencyExit(QObject* parent = nullptr);
  ~EmergencyExit() override;
  EmergencyExit(const EmergencyExit&) = delete;
  EmergencyExit& operator=(const EmergencyExit&) = delete;

 private:
  void signalArrived();

  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace pz
