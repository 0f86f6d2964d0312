// pz-run's command line: the options of a run, or a text to print at once
// (--help, --version), or one line that explains bad usage.
#pragma once

#include <string>
#include <vector>

#include "base/Language.h"
#include "cli/Runner.h"

namespace pz {

struct Arguments {
  enum class Action { run, help, version, bad };
  Action action = Action::bad;
  RunnerOptions options;  // for run
  std::string text;       // for bad: the explanation, one line without its end
};

// Reads the arguments after the program's name, as bytes: file names are
// taken exactly as given. Options follow GNU conventions ("--png FILE" or
// "--png=FILE", "--" ends the options); PROGRAM "-" is standard input.
// Output files are checked for writing here, before any run.
Arguments ParseArguments(const std::vector<std::string>& args);

// The text of --help: usage, every option, the exit statuses.
std::string RunnerHelp(Language language);

// The text of --version.
std::string RunnerVersion();

// Every option name the parser takes ("--json", "-h", ...), so that a check
// can hold the help text against it.
std::vector<std::string> RunnerOptionNames();

}  // namespace pz
