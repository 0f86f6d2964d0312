/*
 * Splits UTF-8 text into characters and builds on that split to fold names, measure how close two
 * are and pick the one a mistyped word most likely means. A search tries equality after folding
 * first and a single edit last, so the closest kind of match wins. Broken UTF-8 never fails: each
 * bad byte becomes a character of its own. The functions share no state, and a found Near is a
 * view into the caller's list, valid only while that text lives.
 */
#include "engine/SlipText.h"

#include <algorithm>

namespace pz {
namespace {

// The length of the UTF-8 sequence that starts with `lead`, 0 for a byte
// that cannot start one.
std::size_t sequenceLength(unsigned char lead) {
  // 0xC0 and 0xC1 could only begin overlong forms, and lead bytes above 0xF4 would pass U+10FFFF,
  // so both get 0.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

std::vector<Char> Characters(std::string_view text) {
  std::vector<Char> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = sequenceLength(static_cast<unsigned char>(text[i]));
    bool whole = n > 0 && i + n <= text.size();
    for (std::size_t k = 1; whole && k < n; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    // A broken or cut-off sequence gives up only its first byte, so reading resumes at the very
    // next one and a valid character there is not lost.
    if (!whole) n = 1;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. E3 80 80 gives 3, then 0xC0, then 0x3000.
    char32_t code = n == 1 ? static_cast<unsigned char>(text[i]) : static_cast<unsigned char>(text[i]) & (0x7F >> n);
    for (std::size_t k = 1; whole && k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back({whole ? code : U'\uFFFD', i, i + n});
    i += n;
  }
  return out;
}

char HalfWidth(char32_t c) {
  // The full-width block runs parallel to ASCII: 0xFF21 - 0xFEE0 = 0x41, 'A'.
  if (c >= 0xFF01 && c <= 0xFF5E) return char(c - 0xFEE0);
  if (c == 0x3000) return ' ';
  if (c == 0x2018 || c == 0x2019) return '\'';
  if (c == 0x201C || c == 0x201D) return '"';
  return 0;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

std::string Folded(std::string_view text) {
  std::string out;
  for (const Char& c : Characters(text)) {
    // 0 means no ASCII form, so a NUL and a broken byte both take the else branch and are copied
    // as they stand.
    char ascii = c.code < 0x80 ? char(c.code) : HalfWidth(c.code);
    if (ascii != 0) out += lower(ascii);
    else out += text.substr(c.begin, c.end - c.begin);
  }
  return out;
}

std::size_t CharacterCount(std::string_view text) { return Characters(text).size(); }

// One edit at most: equal lengths differ in one place or by one swap of
// neighbours; lengths one apart differ by one character left out.
bool WithinOneEdit(std::string_view a, std::string_view b) {
  std::vector<Char> x = Characters(a), y = Characters(b);
  // From here x is the shorter, so an insertion and a deletion are one case.
  if (x.size() > y.size()) std::swap(x, y);
  if (y.size() - x.size() > 1) return false;
  std::size_t i = 0;
  while (i < x.size() && x[i].code == y[i].code) ++i;
  if (i == y.size()) return true;  // equal
  auto sameFrom = [&](std::size_t xi, std::size_t yi) {
    for (; xi < x.size(); ++xi, ++yi)
      if (x[xi].code != y[yi].code) return false;
    return yi == y.size();
  };
  // Skips the extra character of y: for "ab" and "abc", i is 2 and nothing is left to compare.
  if (x.size() < y.size()) return sameFrom(i, i + 1);
  if (sameFrom(i + 1, i + 1)) return true;  // one change
  // "tpo" and "top" part at i = 1; the crossed pairs match and the rest is empty.
  return i + 1 < x.size() && x[i].code == y[i + 1].code && x[i + 1].code == y[i].code && sameFrom(i + 2, i + 2);
}

std::vector<SourceWord> SourceWords(std::string_view statement) {
  std::vector<SourceWord> words;
  for (std::size_t i = 0; i < statement.size();) {
    if (statement[i] == ' ') {
      ++i;
      continue;
    }
    SourceWord w;
    w.begin = i;
    for (; i < statement.size() && statement[i] != ' '; ++i)
      if (statement[i] != '\t') w.text += statement[i];
    w.end = i;
    // A leading stretch of tabs is kept as an empty first word, so index 0 remains the command's
    // place; later ones are dropped.
    if (!w.text.empty() || words.empty()) words.push_back(std::move(w));
  }
  return words;
}

namespace {

// The only candidate that `fits`; none when none or several do.
template <typename Fits>
std::optional<std::string_view> only(const std::vector<std::string_view>& candidates, Fits&& fits) {
  std::optional<std::string_view> found;
  for (std::string_view c : candidates) {
    if (!fits(c)) continue;
    // A text listed twice also counts as several.
    if (found) return std::nullopt;
    found = c;
  }
  return found;
}

}  // namespace

std::optional<Near> NearLabel(std::string_view target, const std::vector<std::string_view>& labels) {
  std::string folded = Folded(target);
  if (auto l = only(labels, [&](std::string_view label) { return label != target && Folded(label) == folded; }))
    return Near{*l, Nearness::caseOrWidth};
  if (target.empty() || target[0] != ':') {
    std::string withColon = Folded(":" + std::string(target));
    if (auto l = only(labels, [&](std::string_view label) { return Folded(label) == withColon; }))
      return Near{*l, Nearness::colon};
  }
  std::string_view name = target.substr(!target.empty() && target[0] == ':' ? 1 : 0);
  // One change turns a single character into any other, so such a short name would match without
  // meaning.
  if (CharacterCount(name) < 2) return std::nullopt;
  auto l = only(labels, [&](std::string_view label) {
    // Labels must not be empty, as substr(1) throws on an empty view.
    std::string_view other = label.substr(1);
    return CharacterCount(other) >= 2 && WithinOneEdit(name, other);
  });
  if (!l) return std::nullopt;
  return Near{*l, Nearness::oneEdit};
}

std::optional<Near> NearName(std::string_view word, const std::vector<std::string_view>& names) {
  std::string folded = Folded(word);
  for (std::string_view name : names)
    if (name != word && Folded(name) == folded) return Near{name, Nearness::caseOrWidth};
  if (CharacterCount(word) < 2) return std::nullopt;
  auto n = only(names, [&](std::string_view name) { return CharacterCount(name) >= 2 && WithinOneEdit(word, name); });
  if (!n) return std::nullopt;
  return Near{*n, Nearness::oneEdit};
}

// Needs begin <= end <= text.size(); equal offsets insert without removing anything.
std::string Replaced(std::string_view text, std::size_t begin, std::size_t end, std::string_view with) {
  std::string out(text.substr(0, begin));
  out += with;
  out += text.substr(end);
  return out;
}

}  // namespace pz
