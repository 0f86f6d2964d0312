// pz-window-bench [PROGRAM]: times a run of PROGRAM in the window, offscreen,
// against the same run headless as pz-run makes it, and prints the ratio.
// Without PROGRAM it writes and times a program of 100,000 segments.
#include <QApplication>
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
#include "ui/Form1.h"

namespace {

constexpr int kSegments = 100'000;
constexpr int kRounds = 7;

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

// Seconds of one run in a window, from the run button to the end of the run.
double windowSeconds(const std::string& program, const std::string& appFolder) {
  pz::FormSetup setup;
  setup.appFolder = appFolder;
  setup.programFile = QString::fromStdString(program);
  setup.hooks.showMessage = [](QWidget*, const QString& message) {
    std::fprintf(stderr, "message: %s\n", message.toUtf8().constData());
  };
  pz::Form1 window(std::move(setup));
  window.show();
  QEventLoop loop;
  QObject::connect(&window.Session(), &pz::RunSession::finished, &loop, &QEventLoop::quit);
  QElapsedTimer clock;
  clock.start();
  window.Controls().command2->click();
  if (window.Session().Running()) loop.exec();
  return double(clock.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::string folder = makeFolder();
  if (folder.empty()) return std::fprintf(stderr, "pz-window-bench: no temporary folder\n"), 1;
  std::string program = argc > 1 ? std::filesystem::absolute(argv[1]).string() : writeSegments(folder, kSegments);
  // Each round times the two runs back to back, in turn which goes first, so
  // both meet the machine in the same state; the ratio is the median of the
  // rounds' ratios, which a single lucky or unlucky run does not move.
  std::vector<double> headless, windowed, ratios;
  for (int round = 0; round < kRounds; ++round) {
    double h = 0, w = 0;
    if (round % 2 == 0) {
      h = headlessSeconds(program);
      w = windowSeconds(program, folder);
    } else {
      w = windowSeconds(program, folder);
      h = headlessSeconds(program);
    }
    headless.push_back(h);
    windowed.push_back(w);
    ratios.push_back(w / h);
  }
  std::filesystem::remove_all(folder);
  std::printf("program   %s\nheadless  %.3f s\nwindow    %.3f s\nratio     %.2f (window / headless, median of %d paired rounds)\n",
              argc > 1 ? argv[1] : "100,000 segments", median(headless), median(windowed), median(ratios), kRounds);
  return 0;
}
