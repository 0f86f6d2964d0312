// Programs no teacher would write on purpose: huge, binary, broken text,
// endless names, extreme numbers; each with the key its run ends with. The
// command-line runner and the window are both held to them.
#pragma once

#include <string>
#include <vector>

#include "base/Key.h"

namespace pz::test {

struct HostileProgram {
  std::string name, program;
  Key key;  // how the run ends: none and end quietly, the others with their message
};

std::vector<HostileProgram> HostilePrograms();

// `s` written `n` times.
std::string Repeat(const std::string& s, std::size_t n);

}  // namespace pz::test
