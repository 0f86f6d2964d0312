// The record format of the variable store file.
//
// One record per declared variable, in the order of declaration:
//   "name","value"CR LF
// where the value is always nine characters. A record is the name's length in
// bytes plus 16. The 1-based position of the value's opening quote is the
// variable's slot position.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pz {

inline constexpr std::size_t kValueWidth = 9;
inline constexpr std::string_view kDeclaredValue = "000000.00";

struct StoreRecord {
  std::string_view name;
  std::string_view value;    // the nine characters of the value slot
  std::size_t slot = 0;      // 1-based position of the value's opening quote
};

// Reads the record that starts at byte `pos` of `data` and moves `pos` past it.
// False when the bytes there are not a well-formed record.
bool ParseRecord(std::string_view data, std::size_t& pos, StoreRecord& record);

// Reads the records at the start of `data` into `records`, at most `count`,
// ending at the first that is not well formed: the one reading of a store's
// head that every reader shares. Returns the byte after the last record read.
std::size_t ParseRecords(std::string_view data, std::size_t count, std::vector<StoreRecord>& records);

// Where the record named `name` starts in `data`, a store of well-formed
// records, or npos. Records start at the first byte and after each line end;
// only those places are looked at, so a value never matches a name. Fast
// path of PlainFindRecord: SSE2 rules out 16 record starts at a time by the
// name's first character and by the quote and comma after a name of its
// length, AVX2 32 where the processor has it.
std::size_t FindRecord(std::string_view data, std::string_view name);

// FindRecord's plain version: every line end in turn, and the record after it
// compared with the name.
std::size_t PlainFindRecord(std::string_view data, std::string_view name);

// ParseRecord of the record that FindRecord found at `pos` for `name`.
bool ParseNamedRecord(std::string_view data, std::size_t pos, std::string_view name, StoreRecord& record);

// True when `data` is a sequence of well-formed records, each name once.
bool IsWellFormedStore(std::string_view data);

// The bytes of a new record for `name` with the declaration value.
std::string MakeRecord(std::string_view name);

}  // namespace pz
