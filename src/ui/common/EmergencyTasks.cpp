#include "ui/common/EmergencyTasks.h"

#include <algorithm>

namespace pz {
namespace {

// The tasks of the process, which a signal's or an exit's handler reaches
// without arguments, and whether the close without questions has begun.
struct ProcessTasks {
  EmergencyTasks tasks;
  bool closing = false;
};

ProcessTasks& process() {
  static ProcessTasks p;
  return p;
}

}  // namespace

void EmergencyTasks::Remove(int id) {
  auto sameId = [id](const auto& entry) { return entry.first == id; };
  std::erase_if(tasks_, sameId);
  std::erase_if(cleanups_, sameId);
}

int EmergencyTasks::add(Entries& entries, std::function<void()> work) {
  entries.emplace_back(nextId_, std::move(work));
  return nextId_++;
}

// Takes the entries out before running them, so each runs once even when a
// task adds or removes others, or the whole is run again from inside.
void EmergencyTasks::run(Entries& entries) {
  Entries taken = std::exchange(entries, {});
  for (auto& [id, work] : taken) {
    try {
      work();
    } catch (...) {
      // the next one still runs: the process is ending either way
    }
  }
}

void EmergencyTasks::RunAll() {
  run(tasks_);
  run(cleanups_);
}

EmergencyTasks& ProcessEmergencyTasks() { return process().tasks; }

int AddEmergencyTask(std::function<void()> task) { return process().tasks.AddTask(std::move(task)); }

void RemoveEmergencyTask(int id) { process().tasks.Remove(id); }

int AddEmergencyCleanup(std::function<void()> cleanup) { return process().tasks.AddCleanup(std::move(cleanup)); }

bool ClosingWithoutQuestions() { return process().closing; }

void BeginClosingWithoutQuestions() { process().closing = true; }

}  // namespace pz
