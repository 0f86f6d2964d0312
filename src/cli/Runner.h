// pz-run: runs a program file headless, as the window's run button does, and
// reports the outcome as an exit status, a message, JSON, PNG or SVG.
#pragma once

#include <atomic>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "base/Key.h"
#include "base/OutputFile.h"
#include "base/Language.h"
#include "engine/Warnings.h"

namespace pz {

// Exit statuses of pz-run: an output that could not be written (outputFailed)
// outweighs the run's own outcome.
enum class RunnerStatus { finished = 0, failed = 1, usage = 2, stopped = 3, outputFailed = 4 };

// How one run ended, for a host that reports many (the class mode).
struct RunSummary {
  Key key = Key::none;
  RunnerStatus status = RunnerStatus::finished;
  std::string message;    // the key's message, lines joined by "\r"; "" when none
  std::size_t line = 0;   // the line of the last statement dispatched; 0 when none
  std::string statement;  // the command display when the run ended
  std::string hint;       // the hint for the failing statement, or ""
  std::vector<Warning> warnings;
  long steps = 0;
  bool drew = false;      // at least one pixel of the drawing area is not white
  bool interrupted = false;  // a signal stopped it: the run is not done
  std::string picture;    // the drawing area as a PNG at scale 1, when asked for
};

struct RunnerOptions {
  bool json = false;
  std::string png;  // "-": standard output
  std::string svg;  // "-": standard output
  std::optional<long> maxSteps;
  std::optional<double> timeout;  // seconds of running after which the run is stopped
  int scale = 1;                  // each pixel of the PNG a scale x scale block
  bool lines = true;              // false: the JSON leaves "lines" out
  bool examples = true;           // a bare name not found is looked up among the example programs
  Language language = Language::english;  // of the short texts on standard error
  std::string program;  // "-": standard input
  // For one run of a class: the JSON gains "file" (this) and "status", and
  // `summary` receives the outcome, with the picture at scale 1 when
  // `keepPicture` holds.
  std::optional<std::string> file;
  RunSummary* summary = nullptr;
  bool keepPicture = false;
  // For a class: the folders of the outputs put in place, which the class
  // syncs once when all are there, rather than each output its own.
  PendingFolders* pendingFolders = nullptr;
  // For a run of a class: the folder its private store folder is made in, a
  // worker's own inside the class's private folder, where no folder of a
  // killed run can be (the class cleaned the temporary folder once, at its
  // start). Empty: the temporary folder, cleaned of such folders first.
  std::string storeBase;
  // For a class: a descriptor that becomes readable once a signal stops the
  // class. An output that is a pipe or FIFO is then written without ever
  // waiting for a reader (none: it fails at once) and gives up when it
  // does (ECANCELED), as the class's workers take no signals.
  int cancel = -1;
  // Set to the number of a signal that arrived: the run stops; SIGPIPE also
  // keeps quiet about the output it broke.
  const std::atomic<int>* interrupt = nullptr;
  // The number of stopping signals that arrived: a second one while the
  // outputs are written gives them up (status 4, every target as it was).
  const std::atomic<int>* stops = nullptr;
};

// Runs the program with a private store in a new temporary folder, which is
// removed before returning, and writes the outputs asked for. `out` receives
// the JSON and the outputs named "-", `err` the messages. An output path that is the program file
// itself is refused before the run (usage). A failed allocation ends the run
// with nomem.
RunnerStatus RunProgram(const RunnerOptions& options, std::ostream& out, std::ostream& err);

// How long an output of a class may wait for a pipe or FIFO: with no
// deadline, until `cancel` becomes readable.
OutputFile::Limit ClassOutputLimit(int cancel);

}  // namespace pz
