// pz-run: the command line, the signals that stop a run, the exit status.
#include <csignal>
#include <iostream>

#include "cli/Arguments.h"
#include "cli/Runner.h"

namespace {
volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t stops = 0;
void onSignal(int signal) {
  interrupted = signal;
  if (signal != SIGPIPE) stops = stops + 1;
}

constexpr const char* kUsage = "usage: pz-run [--json] [--png FILE] [--svg FILE] [--max-steps N] PROGRAM";
}  // namespace

int main(int argc, char** argv) {
  pz::Arguments arguments = pz::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  switch (arguments.action) {
    case pz::Arguments::Action::help:
      std::cout << pz::RunnerHelp(pz::MessageLanguage()) << std::flush;
      return std::cout ? 0 : 4;
    case pz::Arguments::Action::version:
      std::cout << pz::RunnerVersion() << std::flush;
      return std::cout ? 0 : 4;
    case pz::Arguments::Action::bad:
      std::cerr << "pz-run: " << arguments.text << " (" << kUsage << "; see pz-run --help)\n";
      return int(pz::RunnerStatus::usage);
    case pz::Arguments::Action::run:
      break;
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::signal(SIGHUP, onSignal);
  // A closed pipe makes the write fail instead of killing at once; once the
  // private folder is gone, the runner dies of the signal as a writer should.
  std::signal(SIGPIPE, onSignal);
  arguments.options.interrupt = &interrupted;
  arguments.options.stops = &stops;
  pz::RunnerStatus status = pz::RunProgram(arguments.options, std::cout, std::cerr);
  if (interrupted == SIGPIPE) {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
  }
  return int(status);
}
