// The standard streams a process is started with.
#pragma once

namespace pz {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that
// no file the process opens later takes its number and receives what is
// meant for standard output or standard error. False when one stays closed.
bool OpenClosedStandardStreams();

}  // namespace pz
