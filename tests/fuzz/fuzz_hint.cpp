// Hints on arbitrary statements and stores: a hint only for the keys a slip
// causes, never an exception; its marks are non-empty ranges inside the
// statement, in order, that start and end on character boundaries where the
// statement is well-formed UTF-8.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "engine/Hint.h"

namespace {

bool continuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Whether `text` is well-formed UTF-8, as every program text is once read.
bool validUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    std::size_t n = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if (!continuationByte(text[i + k])) return false;
    i += n;
  }
  return true;
}

}  // namespace

// The first byte picks the key; the statement runs to the first NUL, the
// store's contents are the rest.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr pz::Key keys[] = {pz::Key::nocom, pz::Key::nodim, pz::Key::syntax, pz::Key::nolabel,
                              pz::Key::zerodiv, pz::Key::none, pz::Key::end};
  pz::Key key = keys[data[0] % (sizeof keys / sizeof keys[0])];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string_view statement = rest.substr(0, rest.find('\0'));
  std::string_view store = statement.size() < rest.size() ? rest.substr(statement.size() + 1) : std::string_view();
  pz::Hint hint = pz::FindHint(statement, key, store);
  bool caused = key == pz::Key::nocom || key == pz::Key::nodim || key == pz::Key::syntax || key == pz::Key::nolabel;
  if (!caused) FUZZ_CHECK(hint.Empty());
  FUZZ_CHECK(hint.Empty() == hint.marks.empty());
  if (!hint.Empty()) FUZZ_CHECK(hint.text.rfind("ヒント: ", 0) == 0);
  bool wellFormed = validUtf8(statement);
  std::size_t last = 0;
  for (const pz::ByteRange& m : hint.marks) {
    FUZZ_CHECK(last <= m.begin && m.begin < m.end && m.end <= statement.size());
    if (wellFormed) FUZZ_CHECK(!continuationByte(statement[m.begin]));
    if (wellFormed) FUZZ_CHECK(m.end == statement.size() || !continuationByte(statement[m.end]));
    last = m.end;
  }
  FUZZ_CHECK(pz::FindHint(statement, key, store).text == hint.text);
  return 0;
}
