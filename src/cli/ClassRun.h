// The class mode of pz-run: many program files, each run as a run of its own
// (a fresh store in a private folder, a fresh drawing area), on every core,
// and one folder of results: index.html, results.csv, results.jsonl and a
// picture for each program.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Runner.h"

namespace pz {

// True when `a` comes before `b` as a person sorts names: runs of digits
// compare by their value ("2_" before "10_"), everything else byte by byte.
bool NaturalLess(std::string_view a, std::string_view b);

// The program files of a class in the order of their rows: each file as
// given, each folder as its .txt files in natural order. A folder that cannot
// be read stays as it is, so that its row tells the failure.
std::vector<std::string> ClassPrograms(const std::vector<std::string>& given);

struct ClassRequest {
  std::string folder;                 // where the results go; made when missing
  std::vector<std::string> programs;  // files or folders, as given
  bool svg = false;                   // also 001.svg, 002.svg, ...
  RunnerOptions limits;               // the limits and the interrupt every run shares
  bool terminal = false;              // progress as a bar rather than plain lines
};

// Runs every program and writes the results; progress goes to `err`, and the
// outputs that could not be written. Status: finished when every program
// ran, whatever it did; stopped when a signal came first (the results tell
// what was done, the rest as not run); outputFailed when an output could not
// be written.
RunnerStatus RunClass(const ClassRequest& request, std::ostream& err);

}  // namespace pz
