// The application folder and the files that belong beside the executables.
#pragma once

#include <string>

namespace pz {

// The folder of the running executable, without a trailing separator.
std::string ApplicationFolder();

// `relative` inside the application folder, or, for an installed program,
// inside ../share/pz beside it; the first that exists, else the first.
std::string BesideApplication(const std::string& appFolder, const std::string& relative);

// True when the program runs from an installed bin/: the files that belong
// beside it are not in its folder but in ../share/pz.
bool InstalledApplication(const std::string& appFolder);

// The file a run opens for the name a user gave: the name itself, unless it is
// a bare file name that does not exist in the current folder and does exist
// beside the application.
std::string ResolveProgramName(const std::string& name, const std::string& appFolder);

}  // namespace pz
