// pz-run's command line: the options of a run or of a class of runs, or a
// text to print at once (--help, --version), or one line that explains bad
// usage in the user's language.
#pragma once

#include <string>
#include <vector>

#include "base/Language.h"
#include "cli/Runner.h"

namespace pz {

struct Arguments {
  enum class Action { run, runClass, help, version, bad };
  Action action = Action::bad;
  RunnerOptions options;  // for run, and for runClass the limits every run shares
  // For runClass: the folder the results go to, the programs (files or
  // folders) as given, and whether SVG files are written beside the PNG ones.
  std::string classFolder;
  std::vector<std::string> programs;
  bool classSvg = false;
  std::string text;  // for bad: the explanation, one line without its end
};

// The step limit of a class's runs unless --max-steps says otherwise, so that
// a program's mark does not depend on the machine's load.
constexpr long kClassMaxSteps = 1000000;

// Reads the arguments after the program's name, as bytes: file names are
// taken exactly as given. Options follow GNU conventions ("--png FILE" or
// "--png=FILE", "--" ends the options, options and programs in any order);
// PROGRAM "-" is standard input, an output "-" standard output. Output files
// are checked for writing here, before any run. Explanations of bad usage are
// in `language`, the option named as the user wrote it.
Arguments ParseArguments(const std::vector<std::string>& args, Language language = Language::english);

// The line that follows an explanation of bad usage.
std::string RunnerTryHelp(Language language);

// The text of --help: usage, every option, the exit statuses.
std::string RunnerHelp(Language language);

// The text of --version: name and version, copyright, licence.
std::string RunnerVersion();

// Every option name the parser takes ("--json", "-h", ...), so that a check
// can hold the help text against it.
std::vector<std::string> RunnerOptionNames();

}  // namespace pz
