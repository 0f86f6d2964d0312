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
  // Set to the number of a signal that arrived: the run stops; SIGPIPE also
  // keeps quiet about the output it broke.
  const volatile std::sig_atomic_t* interrupt = nullptr;
  // The number of stopping signals that arrived: a second one while the
  // outputs are written gives them up (status 4, every target as it was).
  const volatile std::sig_atomic_t* stops = nullptr;
};

// Exit statuses of pz-run: an output that could not be written (outputFailed)
// outweighs the run's own outcome.
enum class RunnerStatus { finished = 0, failed = 1, usage = 2, stopped = 3, outputFailed = 4 };

// Runs the program with a private store in a new temporary folder, which is
// removed before returning, and writes the outputs asked for. `out` receives
// the JSON, `err` the messages. An output path that is the program file
// itself is refused before the run (usage). A failed allocation ends the run
// with nomem.
RunnerStatus RunProgram(const RunnerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace pz
