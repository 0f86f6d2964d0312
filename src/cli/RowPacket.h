// How a worker process of a class hands the class what it learnt of a row:
// a packet of bytes on a pipe, each a length and then its payload.
//
// Invariant: every text goes as its bytes with their count, never read for
// an ending or an encoding, so a file name or a statement that is not UTF-8
// arrives byte for byte; a packet that is cut short, too long or otherwise
// not one is told as such, never half read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/ClassReport.h"

namespace pz {

struct RowPacket {
  enum class Kind { taken, result };
  Kind kind = Kind::result;
  std::size_t index = 0;  // of the row in the class, from 0
  // For a result: what the run filled in of the row (ran, its summary but
  // the picture's bytes, picture, shown), the failures of its outputs, a
  // line each, and the folders its outputs were put in, to be synced.
  ClassRow row;
  std::string errors;
  std::vector<std::string> folders;
};

// The packet as bytes: its length, then its payload.
std::string EncodeRowPacket(const RowPacket& packet);

// Takes the first packet from the front of `buffer` when it is all there.
enum class PacketTake { waiting, taken, bad };
PacketTake TakeRowPacket(std::string& buffer, RowPacket& packet);

}  // namespace pz
