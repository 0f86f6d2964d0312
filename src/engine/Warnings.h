// Warnings: statements the language accepts but that a learner almost surely
// means otherwise (an if that compares with "<", words a let passes over, a
// jump target nothing matches, ...). They never stop or change a run: a host
// shows them beside the program, before a run and after it. Every rule reads
// the program the way a run does (its items, the split of a statement, the
// words of the language) and says what the run will really do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/Key.h"
#include "engine/ByteRange.h"
#include "engine/Dispatch.h"

namespace pz {

struct Warning {
  std::size_t line = 0;  // from 1, as a run counts lines
  ByteRange range;       // the bytes in question, of the program text given
  std::string text;      // one or two sentences in plain Japanese
  bool operator==(const Warning&) const = default;
};

// The most warnings listed. When there are more, one last entry stands for
// the rest: 「ほか N 件」, on the line of the first one left out, with an
// empty range at its start.
inline constexpr std::size_t kMaxWarnings = 100;

// The warnings of a program text (UTF-8, as a run reads it), in the order of
// the text. Linear in the text's length.
std::vector<Warning> FindWarnings(std::string_view program);

// The same after a run of `program` that ended with `ended`, which drew what
// `drawing` says: a run that ended at the end of the file or at end, moved
// with the pen up and asked for no line at all adds a warning on its first
// such move.
std::vector<Warning> FindWarnings(std::string_view program, Key ended, const DrawingRecord& drawing);

// The fast path of both: a program without a label, a tab or any of the words
// the rules look at (if, goto, let, cal, dim) cannot warn, so one search of
// the text for each answers it (an unrolled drawing of 100,000 segments is not
// read item by item again after its run); a program that can is read from its
// first label or ruled statement on. PlainFindWarnings reads every item of
// every program; tests and the fuzzer hold FindWarnings to it.
bool MayWarn(std::string_view program);
// MayWarn's two ways, which answer alike: one search of the text for each
// word (the C library's, which natively tests many bytes an instruction),
// and one pass that tests eight bytes at a time for any of them (faster
// where the library's search reads a few bytes at a time, as in the
// browser's module, which builds it with PZ_WEB_ONE_PASS_SCAN).
bool MayWarnBySearches(std::string_view program);
bool MayWarnInOnePass(std::string_view program);
std::vector<Warning> PlainFindWarnings(std::string_view program, Key ended, const DrawingRecord& drawing);

}  // namespace pz
