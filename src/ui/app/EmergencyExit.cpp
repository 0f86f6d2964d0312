#include "ui/app/EmergencyExit.h"

#include <QApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace pz {
namespace {

// The signals that close the window as SIGTERM does. SIGXFSZ is not among
// them: it is ignored, so that a save past the file size limit fails with
// EFBIG and says so, and the window stays.
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU};

// What a signal handler and an exit handler can reach: they take no
// arguments, so this one state of the process is all they have.
struct ProcessState {
  bool armed = false;       // an EmergencyExit lives: the exit handler has work
  bool exitHandlerSet = false;
  int pipe[2] = {-1, -1};   // the signal handler writes, the event loop reads
};

ProcessState& state() {
  static ProcessState s;
  return s;
}

// The signal handler: only a write into the pipe, as little else is safe there.
void onSignal(int signal) {
  int saved = errno;
  unsigned char byte = static_cast<unsigned char>(signal);
  ssize_t written = ::write(state().pipe[1], &byte, 1);
  (void)written;  // a full pipe already holds a wake-up
  errno = saved;
}

// The exit handler: the process ends without the window's own close (Qt
// calls exit() when the display is gone), so tasks and cleanups run here.
void atExit() {
  ProcessState& s = state();
  if (!s.armed) return;
  s.armed = false;
  BeginClosingWithoutQuestions();
  ProcessEmergencyTasks().RunAll();
}

// The pipe's ends, both close-on-exec and non-blocking; false on failure.
bool openPipe(int ends[2]) {
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) return true;
  ends[0] = ends[1] = -1;
  return false;
}

// Points each signal of the window at onSignal, restarting interrupted calls.
void catchSignals() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
  ::signal(SIGXFSZ, SIG_IGN);
}

// Gives each signal its default meaning back.
void releaseSignals() {
  for (int signal : kSignals) ::signal(signal, SIG_DFL);
  ::signal(SIGXFSZ, SIG_DFL);
}

}  // namespace


EmergencyExit::EmergencyExit(QObject* parent) : QObject(parent) {
  ProcessEmergencyTasks();     // made before the exit handler, so that both
  ProcessState& s = state();  // outlive it
  s.armed = true;
  if (!s.exitHandlerSet) s.exitHandlerSet = std::atexit(atExit) == 0;
  if (!openPipe(s.pipe)) return;
  notifier_ = new QSocketNotifier(s.pipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &EmergencyExit::signalArrived);
  catchSignals();
}

EmergencyExit::~EmergencyExit() {
  ProcessState& s = state();
  s.armed = false;
  if (s.pipe[0] < 0) return;
  releaseSignals();
  delete notifier_;
  ::close(s.pipe[0]);
  ::close(s.pipe[1]);
  s.pipe[0] = s.pipe[1] = -1;
}

// A signal in the event loop: the tasks, every window closed as its close
// box closes it (nothing asked), the cleanups left, and the end of the event
// loop.
// A second signal while this goes on changes nothing.
void EmergencyExit::signalArrived() {
  ProcessState& s = state();
  unsigned char bytes[64];
  while (::read(s.pipe[0], bytes, sizeof bytes) > 0) {
  }
  if (ClosingWithoutQuestions()) return;
  BeginClosingWithoutQuestions();
  EmergencyTasks& tasks = ProcessEmergencyTasks();
  tasks.RunTasks();
  QApplication::closeAllWindows();
  tasks.RunAll();
  s.armed = false;
  QCoreApplication::quit();
}

}  // namespace pz
