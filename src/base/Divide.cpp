#include "base/Divide.h"

#include "base/Bytes.h"
#include "base/FastPaths.h"

namespace pz {
namespace {

// Collects the characters that Divide keeps as runs of `all`, so each run is
// appended at once rather than character by character.
class Runs {
 public:
  explicit Runs(std::string_view all) : all_(all) {}
  // Keeps the character at j for `target`.
  void Keep(std::string& target, std::size_t j) {
    if (target_ != &target) {
      Flush(j);
      start_ = j;
      target_ = &target;
    }
  }
  // Ends the current run just before j.
  void Flush(std::size_t j) {
    if (target_ != nullptr) target_->append(all_.data() + start_, j - start_);
    target_ = nullptr;
  }

 private:
  std::string_view all_;
  std::size_t start_ = 0;
  std::string* target_ = nullptr;
};

// Divide of a text without tabs: the first word, then the rest without its
// leading blanks and with each run of blanks shortened to one. A rest that
// already is so, such as one that Divide made, is copied whole.
void divideWithoutTabs(std::string_view all, std::string& head, std::string& rest) {
  std::size_t begin = 0;
  while (begin < all.size() && all[begin] == ' ') ++begin;
  std::size_t blank = all.find(' ', begin);
  head.append(all.substr(begin, blank - begin));
  if (blank == std::string_view::npos) return;
  std::size_t from = blank;
  while (from < all.size() && all[from] == ' ') ++from;
  std::string_view remainder = all.substr(from);
  if (remainder.find("  ") == std::string_view::npos) {
    rest.append(remainder);
    return;
  }
  Runs runs(all);
  for (std::size_t j = from; j < all.size(); ++j) {
    if (all[j] == ' ' && all[j - 1] == ' ') runs.Flush(j);
    else runs.Keep(rest, j);
  }
  runs.Flush(all.size());
}

// Whether [p, end) holds a tab or two blanks in a row. Words are read seven
// bytes apart, so each pair of neighbours lies inside one of them; the last
// word ends at `end`.
bool hasTabOrDoubleBlank(const char* p, const char* end) {
  if (end - p < 8) {
    for (; p < end; ++p)
      if (*p == '\t' || (*p == ' ' && p + 1 < end && p[1] == ' ')) return true;
    return false;
  }
  for (const char* q = p;; q += 7) {
    if (end - q < 8) q = end - 8;
    std::uint64_t word = LoadWord(q);
    std::uint64_t blanks = BytesEqual(word, ' ');
    if ((BytesEqual(word, '\t') | (blanks & (blanks >> 8))) != 0) return true;
    if (q + 8 == end) return false;
  }
}

}  // namespace

bool DivideInPlace(std::string_view all, std::string_view& head, std::string_view& rest) {
  if constexpr (IsPlain(FastPath::divide)) return false;
  const char* p = all.data();
  const char* end = p + all.size();
  while (p < end && *p == ' ') ++p;
  const char* word = p;
  for (; p < end && *p != ' '; ++p)
    if (*p == '\t') return false;
  const char* blank = p;
  while (p < end && *p == ' ') ++p;
  const char* from = p;
  if (hasTabOrDoubleBlank(from, end)) return false;
  head = std::string_view(word, std::size_t(blank - word));
  rest = std::string_view(from, std::size_t(end - from));
  return true;
}

void Divide(std::string_view all, std::string& head, std::string& rest) {
  if constexpr (IsPlain(FastPath::divide)) return PlainDivide(all, head, rest);
  if (all.find('\t') == std::string_view::npos) return divideWithoutTabs(all, head, rest);
  bool inHead = true;
  bool firstOfRest = true;  // no character of the rest looked at yet: a blank there is dropped
  Runs runs(all);
  for (std::size_t j = 0; j < all.size(); ++j) {
    char c = all[j];
    bool afterBlank = j > 0 && all[j - 1] == ' ';
    if (c == ' ' && inHead) {
      runs.Flush(j);
      if (j > 0 && !afterBlank) inHead = false;
      continue;
    }
    if (c == '\t') {
      runs.Flush(j);
      continue;
    }
    if (inHead) {
      runs.Keep(head, j);
      continue;
    }
    bool copy = firstOfRest ? c != ' ' : !(c == ' ' && afterBlank);
    firstOfRest = false;
    if (copy) runs.Keep(rest, j);
    else runs.Flush(j);
  }
  runs.Flush(all.size());
}

void PlainDivide(std::string_view all, std::string& head, std::string& rest) {
  bool inRest = false;
  bool firstOfRest = true;
  for (std::size_t j = 0; j < all.size(); ++j) {
    char c = all[j];
    bool afterBlank = j > 0 && all[j - 1] == ' ';
    if (c == ' ' && !inRest) {
      if (j > 0 && !afterBlank) inRest = true;
    } else if (c == '\t') {
      continue;
    } else if (!inRest) {
      head.push_back(c);
    } else {
      if (firstOfRest ? c != ' ' : !(c == ' ' && afterBlank)) rest.push_back(c);
      firstOfRest = false;
    }
  }
}

}  // namespace pz
