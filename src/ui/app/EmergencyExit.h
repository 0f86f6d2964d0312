// How the window goes away when it is told to by a signal, or loses its
// display, without a question on the way. SIGTERM, SIGHUP and SIGINT close
// the windows through the event loop as their close boxes do; when Qt ends
// the process itself (its X connection lost, it calls exit()), an exit
// handler still runs what must not be lost and removes the store.
#pragma once

#include <QObject>
#include <functional>
#include <utility>
#include <vector>

class QSocketNotifier;

namespace pz {

// Work to do once when the window goes away without questions: tasks first
// (saving what the user would lose), then cleanups (removing the store and
// a folder of the window's own). Each runs at most once.
class EmergencyTasks {
 public:
  int AddTask(std::function<void()> task) { return add(tasks_, std::move(task)); }
  int AddCleanup(std::function<void()> cleanup) { return add(cleanups_, std::move(cleanup)); }
  // Forgets a task or a cleanup whose owner goes away normally; an unknown id is ignored.
  void Remove(int id);
  // Runs every task in the order they were added, and forgets them. A task
  // that throws does not keep the others from running.
  void RunTasks() { run(tasks_); }
  // RunTasks, then every cleanup in the same way.
  void RunAll();

 private:
  using Entries = std::vector<std::pair<int, std::function<void()>>>;
  int add(Entries& entries, std::function<void()> work);
  static void run(Entries& entries);

  Entries tasks_, cleanups_;
  int nextId_ = 1;
};

// The tasks of this process (there is one, as there is one set of signal
// handlers and one exit): the window's units add to it, EmergencyExit runs it.
EmergencyTasks& ProcessEmergencyTasks();

// Adds a task run once, before the store is removed, on a signal's close and
// at a lost display; its id for RemoveEmergencyTask.
int AddEmergencyTask(std::function<void()> task);
// Forgets a task, as its owner goes away normally.
void RemoveEmergencyTask(int id);
// Adds a cleanup run after every task (the store's removal); forgotten with
// RemoveEmergencyTask too.
int AddEmergencyCleanup(std::function<void()> cleanup);
// True while the window closes on a signal or at a lost display: a close
// handler must then ask nothing, as nobody may be there to answer.
bool ClosingWithoutQuestions();

// Held by main for the window's life. Catches SIGTERM, SIGHUP and SIGINT into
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
