// The window program's command line: `pz [FILE]`, `pz --help`, `pz --version`.
// Help and version are decided before the application object exists, so
// they print and end also where no display can be reached.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "base/Language.h"
#include "ui/common/ProgramFileName.h"

namespace pz {

struct WindowArguments {
  enum class Action { run, help, version, bad };
  Action action = Action::run;
  std::optional<ProgramFileName> file;  // for run: the program file given, as its bytes
  QString error;                    // for bad: one line without its end
};

// Reads `argv` as the process got it. Before the application object exists
// (`qtTaken` false), Qt's own documented options may still stand among the
// arguments and are passed over: help, version and bad usage are decided
// there, so that they need no display. After it (`qtTaken` true) Qt has taken
// its options out of argv, and the rest is read whole: at most one FILE, kept
// as the bytes given. Explanations of bad usage are in `language`.
WindowArguments ReadWindowArguments(int argc, char** argv, bool qtTaken, Language language = Language::english);

// The lines that follow an explanation of bad usage: the usage and where to
// read more.
std::string WindowUsage(Language language);

// The text of --help: usage and every option.
std::string WindowHelp(Language language);

// The text of --version: name and version, copyright, licence.
std::string WindowVersion();

// Every option name the parser takes ("--help", "-h", ...), so that a check
// can hold the help text against it.
QStringList WindowOptionNames();

}  // namespace pz
