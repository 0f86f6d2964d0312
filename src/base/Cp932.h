// Shift_JIS as Windows writes it (CP932), in the project's own tables, for
// systems whose iconv has no CP932 or a different one (the browser's module).
//
// Invariant: both directions give exactly what glibc's iconv gives, code by
// code; the tables are generated from it (MakeCp932Table.py) and held against
// it on every one- and two-byte code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pz {

// The UTF-8 text of CP932 bytes: a byte that starts no code, or a lead byte
// whose trail byte does not complete one, becomes U+FFFD and reading goes on
// at the next byte, as the program reader does with iconv.
std::string DecodeCp932(std::string_view bytes);

// The CP932 bytes of UTF-8 text; nothing when the text is not valid UTF-8 or
// a character has no code.
std::optional<std::string> EncodeCp932(std::string_view utf8);

}  // namespace pz
