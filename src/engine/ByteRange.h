// A stretch of bytes of a text, for marks a host draws under its characters.
#pragma once

#include <cstddef>

namespace pz {

// Bytes [begin, end) of a text.
struct ByteRange {
  std::size_t begin = 0, end = 0;
  bool operator==(const ByteRange&) const = default;
};

}  // namespace pz
