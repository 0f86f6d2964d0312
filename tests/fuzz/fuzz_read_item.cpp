// The item reader on arbitrary text: it always ends, always moves on, and
// an item never holds a line end.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "base/Program.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text = pz::DecodeProgramText(std::string(reinterpret_cast<const char*>(data), size));
  pz::Cursor at;
  std::size_t items = 0;
  while (auto item = pz::ReadItem(text, at)) {
    FUZZ_CHECK(at.pos <= text.size());
    FUZZ_CHECK(item->find_first_of("\r\n") == std::string_view::npos);
    FUZZ_CHECK(item->data() >= text.data() && item->data() + item->size() <= text.data() + text.size());
    FUZZ_CHECK(++items <= text.size() + 1);
  }
  FUZZ_CHECK(at.pos >= text.size());
  return 0;
}
