// The work to do once when the window goes away without a question on the
// way (a signal, a lost display): the tasks that save what the user would
// lose, then the cleanups. Both windows add to it; EmergencyExit (src/ui/app)
// runs it.
#pragma once

#include <functional>
#include <utility>
#include <vector>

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

// Marks the close without questions as begun; ClosingWithoutQuestions()
// holds from then on.
void BeginClosingWithoutQuestions();

}  // namespace pz
