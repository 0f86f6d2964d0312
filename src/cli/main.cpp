// pz-run: the command line, the signals that stop a run, the exit status.
#include <atomic>
#include <csignal>
#include <iostream>
#include <unistd.h>

#include "base/StandardStreams.h"
#include "cli/Arguments.h"
#include "cli/ClassRun.h"
#include "cli/FdStream.h"
#include "base/LocaleText.h"
#include "cli/Runner.h"

namespace {
// Set by the handler, read by every thread of a class: atomics that need no
// lock, which a signal handler may use and other threads may read.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> interrupted{0};
std::atomic<int> stops{0};
void onSignal(int signal) {
  interrupted.store(signal);
  if (signal != SIGPIPE) stops.fetch_add(1);
}

// The signals that stop a run as SIGTERM does: status 3 before the outputs;
// one that comes while a write is blocked (a FIFO or a pipe whose reader
// does not read) ends that write, status 4. SIGPIPE is caught too: a closed
// pipe makes the write fail instead of killing at once; once the private
// folder is gone, the runner dies of the signal as a writer should.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGPIPE};

// Catches every stopping signal without restarting the call it interrupts,
// so that no blocked write outlasts it. A file grown past its size limit
// gives no signal but fails its write (EFBIG), an output that failed.
void catchSignals() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  for (int signal : kStopSignals) ::sigaction(signal, &action, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  // A closed standard stream would lend its number to the line file or the
  // store, and the messages would go into them.
  pz::OpenClosedStandardStreams();
  pz::Language language = pz::MessageLanguage();
  const std::string charset = pz::LocaleCharset();  // "" when the texts stay UTF-8
  pz::Arguments arguments = pz::ParseArguments(std::vector<std::string>(argv + 1, argv + argc), language);
  switch (arguments.action) {
    case pz::Arguments::Action::help:
      std::cout << pz::ToCharset(pz::RunnerHelp(language), charset) << std::flush;
      return std::cout ? 0 : 4;
    case pz::Arguments::Action::version:
      std::cout << pz::RunnerVersion() << std::flush;
      return std::cout ? 0 : 4;
    case pz::Arguments::Action::bad:
      std::cerr << pz::ToCharset("pz-run: " + arguments.text + "\n" + pz::RunnerTryHelp(language) + "\n", charset);
      return int(pz::RunnerStatus::usage);
    case pz::Arguments::Action::run:
    case pz::Arguments::Action::runClass:
      break;
  }
  catchSignals();
  arguments.options.language = language;
  arguments.options.interrupt = &interrupted;
  arguments.options.stops = &stops;
  pz::RunnerStatus status = pz::RunnerStatus::failed;
  {
    pz::FdOstream out(STDOUT_FILENO), plainErr(STDERR_FILENO);
    // Messages in the locale's encoding; the JSON on standard output stays UTF-8.
    pz::LocaleTextBuf localeErr(plainErr.rdbuf(), charset);
    std::ostream err(charset.empty() ? plainErr.rdbuf() : &localeErr);
    err << std::unitbuf;
    if (arguments.action == pz::Arguments::Action::runClass) {
      pz::ClassRequest request{arguments.classFolder, arguments.programs, arguments.classSvg, arguments.options,
                               ::isatty(STDERR_FILENO) == 1};
      status = pz::RunClass(request, err);
    } else {
      status = pz::RunProgram(arguments.options, out, err);
    }
  }
  if (interrupted == SIGPIPE) {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
  }
  return int(status);
}
