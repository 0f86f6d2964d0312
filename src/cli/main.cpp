#include <csignal>
#include <iostream>

#include "cli/Runner.h"

namespace {
volatile std::sig_atomic_t interrupted = 0;
void onSignal(int) { interrupted = 1; }
}  // namespace

int main(int argc, char** argv) {
  std::string error;
  std::optional<pz::RunnerOptions> options =
      pz::ParseRunnerArguments(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "pz-run: " << error << " (" << pz::RunnerUsage() << ")\n";
    return int(pz::RunnerStatus::usage);
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::signal(SIGHUP, onSignal);
  options->interrupt = &interrupted;
  return int(pz::RunProgram(*options, std::cout, std::cerr));
}
