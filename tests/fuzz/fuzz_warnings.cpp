// The warnings of arbitrary program texts, with and without a run's
// drawing: the fast path gives what reading every item gives; never more
// than the limit plus the one entry for the rest; each on the line its
// bytes stand on, inside the text, in the order of the text.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "engine/Warnings.h"

namespace {

// The line each byte of `text` stands on (from 1), and the line after the
// last byte; lines end in LF, CR LF or CR as a run reads them.
std::vector<std::size_t> linesOf(std::string_view text) {
  std::vector<std::size_t> lines(text.size() + 1);
  std::size_t line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    lines[i] = line;
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
  }
  lines[text.size()] = line;
  return lines;
}

void checkList(std::string_view program, const std::vector<std::size_t>& lines,
               const std::vector<pz::Warning>& warnings) {
  FUZZ_CHECK(warnings.size() <= pz::kMaxWarnings + 1);
  std::size_t lastLine = 1;
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    const pz::Warning& w = warnings[i];
    FUZZ_CHECK(!w.text.empty());
    FUZZ_CHECK(w.range.begin <= w.range.end && w.range.end <= program.size());
    FUZZ_CHECK(w.line >= lastLine);
    bool rest = i == pz::kMaxWarnings;
    FUZZ_CHECK(rest == (w.text.rfind("ほか ", 0) == 0 && w.text.ends_with(" 件")));
    if (rest) FUZZ_CHECK(w.range.begin == w.range.end);
    FUZZ_CHECK(w.line == lines[w.range.begin]);
    lastLine = w.line;
  }
}

}  // namespace

// The first byte picks how the run ended and whether it moved with the pen
// up; the next two where that move stands; the program text is the rest.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  std::string_view program(reinterpret_cast<const char*>(data + 3), size - 3);
  std::vector<std::size_t> lines = linesOf(program);
  std::vector<pz::Warning> alone = pz::FindWarnings(program);
  FUZZ_CHECK(alone == pz::PlainFindWarnings(program, pz::Key::none, pz::DrawingRecord{}));
  checkList(program, lines, alone);

  constexpr pz::Key ends[] = {pz::Key::none, pz::Key::end, pz::Key::nolabel, pz::Key::stopped};
  pz::Key ended = ends[data[0] % 4];
  pz::DrawingRecord drawing;
  if (data[0] & 0x80) {
    std::size_t begin = (std::size_t(data[1]) << 8 | data[2]) % (program.size() + 1);
    std::size_t end = std::min(program.size(), begin + ((data[0] >> 2) & 31));
    drawing.lineRequested = (data[0] & 0x40) != 0;
    drawing.penUpRunLine = lines[begin];
    drawing.penUpRun = {begin, end};
  }
  std::vector<pz::Warning> after = pz::FindWarnings(program, ended, drawing);
  FUZZ_CHECK(after == pz::PlainFindWarnings(program, ended, drawing));
  checkList(program, lines, after);
  // The run's warning comes on top of the text's own, never instead of one.
  FUZZ_CHECK(after.size() == alone.size() || after.size() == alone.size() + 1 ||
             (alone.size() == pz::kMaxWarnings + 1 && after.size() == alone.size()));
  return 0;
}
