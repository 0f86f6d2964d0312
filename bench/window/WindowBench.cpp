// pz-window-bench [PROGRAM]: times a run of PROGRAM in the window against
// the same run headless as pz-run makes it, and prints the ratio. Without
// PROGRAM it writes and times a program of 100,000 segments.
//
// What is compared: the window's run from its run button to the moment its
// end is on screen (the end's repaint painted and flushed, and on a real X
// server taken by the server), in a window that is shown and has painted
// itself before the button is pressed, as it has when a user presses it;
// against RunProgram, pz-run's whole run (its private folder made and
// removed, the program read and run), in the same process. pz-run's
// temporary folders go into a folder of the bench's own, so that what other
// programs left in the machine's temporary folder does not weigh on one side.
//
// pz-window-bench --program-window [PROGRAM]: times the run at the fastest
// pace with the program window open (the line on display highlighted, the
// variables listed) against the same run with it closed.
//
// pz-window-bench --pace N [STATEMENTS]: runs STATEMENTS statements (60 when
// not given) at N statements a second and prints how long they took against
// the STATEMENTS / N seconds they should take.
//
// The two comparisons print every pair's ratio on the line "pairs" and the
// median of the pairs on the line "ratio".
#include <QApplication>
#include <QWindow>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "cli/Runner.h"
#include "ui/mainwindow/Form1.h"

namespace {

constexpr int kSegments = 100'000;
// Pairs of runs each comparison times: 11 and more give an honest median.
constexpr int kRounds = 15;

// A new folder for the bench's files; empty when none could be made.
std::string makeFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pz-bench.XXXXXX").string();
  return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// The pen down, then `segments` moves of 100 units, each turned by 91 degrees.
std::string writeSegments(const std::string& folder, int segments) {
  std::string path = folder + "/segments.txt";
  std::ofstream file(path, std::ios::binary);
  file << "pen 1\n";
  for (int i = 0; i < segments; ++i) file << "run 100\nrot ++91\n";
  return path;
}

// Seconds of one headless run, as pz-run does it.
double headlessSeconds(const std::string& program) {
  pz::RunnerOptions options;
  options.program = program;
  std::ostringstream out, err;
  QElapsedTimer clock;
  clock.start();
  pz::RunProgram(options, out, err);
  return double(clock.nsecsElapsed()) / 1e9;
}

// A window whose program window stays in `folder`'s settings, not the user's.
pz::FormSetup benchSetup(const std::string& program, const std::string& appFolder) {
  pz::FormSetup setup;
  setup.appFolder = appFolder;
  setup.programFile = QString::fromStdString(program);
  setup.hooks.showMessage = [](QWidget*, const QString& message) {
    std::fprintf(stderr, "message: %s\n", message.toUtf8().constData());
  };
  setup.program.settingsFile = QString::fromStdString(appFolder + "/settings.ini");
  setup.program.recoveryFolder = QString::fromStdString(appFolder + "/recovery");
  return setup;
}

// The window shown, exposed and painted, and its events handled for `quietMs`
// more: as it is when a user presses the run button. Its first layout and
// paint, and the program window's first highlighting, are no part of a run.
void settle(QWidget& window, int quietMs = 100) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 2000 && !(window.windowHandle() && window.windowHandle()->isExposed()))
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  QElapsedTimer quiet;
  quiet.start();
  while (quiet.elapsed() < quietMs) QApplication::processEvents(QEventLoop::AllEvents, 10);
  QGuiApplication::sync();
}

// Presses the run button and waits until the run's end is on screen: the
// run ended, the repaint it asked for painted and flushed, and (on a real X
// server) the server done with what it was sent. Seconds from the press.
double runToScreen(pz::Form1& window) {
  QEventLoop loop;
  QObject::connect(&window.Session(), &pz::RunSession::ended, &loop, &QEventLoop::quit);
  QElapsedTimer clock;
  clock.start();
  window.Controls().command2->click();
  if (window.Session().Running()) loop.exec();
  QGuiApplication::sync();
  return double(clock.nsecsElapsed()) / 1e9;
}

// Seconds of one run in a settled window, from the run button to its end on
// screen (see runToScreen), with the program window open on the program or
// not.
double windowSeconds(const std::string& program, const std::string& appFolder, bool programWindow) {
  pz::Form1 window(benchSetup(program, appFolder));
  window.show();
  if (programWindow) window.ShowProgramWindow();
  settle(window, programWindow ? 300 : 100);
  double seconds = runToScreen(window);
  if (window.Program()) window.Program()->close();
  return seconds;
}

// Seconds that `statements` statements take at `pace` a second: from the
// start of the run to the start of the statement after them, which ends it.
double pacedSeconds(const std::string& folder, int pace, int statements) {
  std::string path = folder + "/paced.txt";
  {
    std::ofstream file(path, std::ios::binary);
    file << "dim a\n";
    for (int i = 1; i < statements; ++i) file << "let a = a + 1\n";
    file << "end\n";
  }
  pz::Form1 window(benchSetup(path, folder));
  window.show();
  settle(window);
  window.Session().SetPace(pace);
  return runToScreen(window);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printPairs(const std::vector<double>& ratios) {
  std::printf("pairs    ");
  for (double r : ratios) std::printf(" %.4f", r);
  std::printf("\n");
}

}  // namespace

// The program window's cost at the fastest pace: rounds that time the run
// with it closed and open back to back, taking turns at going first.
int programWindowStudy(const std::string& program, const char* shown, const std::string& folder) {
  std::vector<double> closed, open, ratios;
  for (int round = 0; round < kRounds; ++round) {
    double c = 0, o = 0;
    if (round % 2 == 0) {
      c = windowSeconds(program, folder, false);
      o = windowSeconds(program, folder, true);
    } else {
      o = windowSeconds(program, folder, true);
      c = windowSeconds(program, folder, false);
    }
    closed.push_back(c);
    open.push_back(o);
    ratios.push_back(o / c);
  }
  printPairs(ratios);
  std::printf("program   %s\nclosed    %.4f s\nopen      %.4f s\nratio     %.3f (program window open / closed, median of %d pairs)\n",
              shown, median(closed), median(open), median(ratios), kRounds);
  return 0;
}

// How well a slow pace keeps to the clock: the median of a few runs.
int paceStudy(int pace, int statements, const std::string& folder) {
  std::vector<double> seconds;
  for (int round = 0; round < 3; ++round) seconds.push_back(pacedSeconds(folder, pace, statements));
  double wanted = double(statements) / pace, took = median(seconds);
  std::printf("pace      %d statements a second\nstatements %d\nwanted    %.3f s\ntook      %.3f s\nerror     %+.2f %% (median of 3 runs)\n",
              pace, statements, wanted, took, (took / wanted - 1) * 100);
  return 0;
}

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::string folder = makeFolder();
  if (folder.empty()) return std::fprintf(stderr, "pz-window-bench: no temporary folder\n"), 1;
  std::string temporary = folder + "/tmp";
  std::filesystem::create_directory(temporary);
  ::setenv("TMPDIR", temporary.c_str(), 1);
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--pace" && argc > 2) {
    int status = paceStudy(std::atoi(argv[2]), argc > 3 ? std::atoi(argv[3]) : 60, folder);
    std::filesystem::remove_all(folder);
    return status;
  }
  if (mode == "--program-window") {
    std::string program = argc > 2 ? std::filesystem::absolute(argv[2]).string() : writeSegments(folder, kSegments);
    int status = programWindowStudy(program, argc > 2 ? argv[2] : "100,000 segments", folder);
    std::filesystem::remove_all(folder);
    return status;
  }
  std::string program = argc > 1 ? std::filesystem::absolute(argv[1]).string() : writeSegments(folder, kSegments);
  // Each round times the two runs back to back, in turn which goes first, so
  // both meet the machine in the same state; the ratio is the median of the
  // rounds' ratios, which a single lucky or unlucky run does not move.
  std::vector<double> headless, windowed, ratios;
  for (int round = 0; round < kRounds; ++round) {
    double h = 0, w = 0;
    if (round % 2 == 0) {
      h = headlessSeconds(program);
      w = windowSeconds(program, folder, false);
    } else {
      w = windowSeconds(program, folder, false);
      h = headlessSeconds(program);
    }
    headless.push_back(h);
    windowed.push_back(w);
    ratios.push_back(w / h);
  }
  std::filesystem::remove_all(folder);
  printPairs(ratios);
  std::printf("program   %s\nheadless  %.4f s\nwindow    %.4f s\nratio     %.3f (window / headless, median of %d pairs)\n",
              argc > 1 ? argv[1] : "100,000 segments", median(headless), median(windowed), median(ratios), kRounds);
  return 0;
}
