// The work done when the window goes away without questions: tasks before
// cleanups, each once, in the order added; a forgotten one never runs.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ui/app/EmergencyExit.h"

namespace pz::test {
namespace {

TEST(EmergencyTasks, TasksRunBeforeCleanupsEachOnceInOrder) {
  EmergencyTasks tasks;
  std::string done;
  tasks.AddCleanup([&] { done += "C"; });
  tasks.AddTask([&] { done += "a"; });
  int forgotten = tasks.AddTask([&] { done += "x"; });
  tasks.AddTask([&] { throw std::runtime_error("disk full"); });
  tasks.AddTask([&] { done += "b"; });
  int forgottenCleanup = tasks.AddCleanup([&] { done += "X"; });
  tasks.Remove(forgotten);
  tasks.Remove(forgottenCleanup);
  tasks.Remove(9999);
  tasks.RunTasks();
  EXPECT_EQ(done, "ab");
  tasks.RunAll();
  EXPECT_EQ(done, "abC");
  tasks.RunAll();
  EXPECT_EQ(done, "abC");
}

// A task that runs the whole again (a close handler reached from a task)
// does not run anything twice.
TEST(EmergencyTasks, RunningAgainFromInsideRunsNothingTwice) {
  EmergencyTasks tasks;
  int runs = 0, cleanups = 0;
  tasks.AddTask([&] { ++runs; tasks.RunAll(); });
  tasks.AddCleanup([&] { ++cleanups; });
  tasks.RunAll();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(cleanups, 1);
}

}  // namespace
}  // namespace pz::test
