// Bytes handed on piece by piece: what an output takes and what produces
// it, for a writer that knows nothing of where its bytes go (a file, a
// string in memory, a host's own buffer).
#pragma once

#include <functional>
#include <string_view>

namespace pz {

// Takes the next bytes of an output; false once the output has failed, after
// which a writer should stop.
using ByteSink = std::function<bool(std::string_view bytes)>;

// Produces a whole output through a sink. Returns 0, or an errno value of its
// own when it cannot produce the bytes (the sink's own failure is known to the
// output and need not be returned, though EIO may be).
using ByteWriter = std::function<int(const ByteSink& sink)>;

}  // namespace pz
