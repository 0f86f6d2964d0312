// pz-run: runs a program file headless, as the window's run button does, and
// reports the outcome as an exit status, a message, JSON, PNG or SVG.
#pragma once

#include <csignal>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace pz {

struct RunnerOptions {
  bool json = false;
  std::string png;
  std::string svg;
  std::optional<long> maxSteps;
  std::string program;  // "-": standard input
  const volatile std::sig_atomic_t* interrupt = nullptr;  // set by a signal: stop the run
};

// Exit statuses of pz-run.
enum class RunnerStatus { finished = 0, failed = 1, usage = 2, stopped = 3 };

// Runs the program with a private store in a new temporary folder, which is
// removed before returning. `out` receives the JSON, `err` the messages.
RunnerStatus RunProgram(const RunnerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace pz
