#include "engine/Hint.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/Keywords.h"
#include "base/NumberReading.h"
#include "vars/StoreFormat.h"
#include "vars/VariableStore.h"

namespace pz {
namespace {

// One character of a UTF-8 text: its code point and where its bytes stand.
// A byte that starts no valid sequence counts as one character of its own.
struct Char {
  char32_t code = 0;
  std::size_t begin = 0, end = 0;
};

// The length of the UTF-8 sequence that starts with `lead`, 0 for a byte
// that cannot start one.
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The characters of `text` in order.
std::vector<Char> characters(std::string_view text) {
  std::vector<Char> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = sequenceLength(static_cast<unsigned char>(text[i]));
    bool whole = n > 0 && i + n <= text.size();
    for (std::size_t k = 1; whole && k < n; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!whole) n = 1;
    char32_t code = n == 1 ? static_cast<unsigned char>(text[i]) : static_cast<unsigned char>(text[i]) & (0x7F >> n);
    for (std::size_t k = 1; whole && k < n; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back({whole ? code : U'\uFFFD', i, i + n});
    i += n;
  }
  return out;
}

// The ASCII character that a full-width form typed with an input method
// stands for (the blank U+3000, the forms U+FF01 to U+FF5E, curly quotes),
// or 0 for any other character.
char halfWidth(char32_t c) {
  if (c >= 0xFF01 && c <= 0xFF5E) return char(c - 0xFEE0);
  if (c == 0x3000) return ' ';
  if (c == 0x2018 || c == 0x2019) return '\'';
  if (c == 0x201C || c == 0x201D) return '"';
  return 0;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// `text` with its full-width forms made ASCII and ASCII letters made small:
// two names that differ only by case or width fold to the same text.
std::string folded(std::string_view text) {
  std::string out;
  for (const Char& c : characters(text)) {
    char ascii = c.code < 0x80 ? char(c.code) : halfWidth(c.code);
    if (ascii != 0) out += lower(ascii);
    else out += text.substr(c.begin, c.end - c.begin);
  }
  return out;
}

std::string asciiLower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

// What a slip finder looks at: the statement, its characters, the names
// declared in the store.
struct Look {
  std::string_view statement;
  std::vector<Char> chars;
  std::vector<std::string_view> names;

  std::string_view Bytes(std::size_t begin, std::size_t end) const { return statement.substr(begin, end - begin); }
  // The command word: up to the first blank.
  std::size_t HeadEnd() const { return std::min(statement.find(' '), statement.size()); }
};

std::optional<Hint> hint(std::string body, std::vector<ByteRange> marks) {
  return Hint{"ヒント: " + body, std::move(marks)};
}

// `run 100 ' 前へ`: a comment after a statement without the comma that
// would make it an item of its own.
std::optional<Hint> commentWithoutComma(const Look& l) {
  std::size_t quote = l.statement.find('\'');
  if (quote == std::string_view::npos) return std::nullopt;
  std::string_view before = l.statement.substr(0, quote);
  while (!before.empty() && (before.back() == ' ' || before.back() == '\t')) before.remove_suffix(1);
  if (before.empty()) return std::nullopt;
  std::string fixed = std::string(before) + ", " + std::string(l.statement.substr(quote));
  return hint("注釈の「'」の前にコンマがありません。「" + fixed + "」のように、コンマで区切ります。", {{quote, quote + 1}});
}

// `run　100`: a full-width blank, which separates nothing.
std::optional<Hint> fullWidthBlank(const Look& l) {
  std::vector<ByteRange> marks;
  for (const Char& c : l.chars)
    if (c.code == 0x3000) marks.push_back({c.begin, c.end});
  if (marks.empty()) return std::nullopt;
  return hint("全角の空白が入っています。半角の空白にします。", std::move(marks));
}

// `Pen 1`: a command word with capitals; the words are written small.
std::optional<Hint> upperCaseCommand(const Look& l) {
  std::string_view head = l.Bytes(0, l.HeadEnd());
  std::string small = asciiLower(head);
  if (small == head || !IsCommandWord(small)) return std::nullopt;
  return hint("命令は小文字で書きます。「" + std::string(head) + "」ではなく「" + small + "」です。", {{0, head.size()}});
}

// A word of the statement that names no variable (no number, label, word of
// the language or sign of a comparison or an operation).
bool mayBeName(std::string_view word) {
  if (word.empty() || word[0] == ':' || IsNumText(word) || IsReservedWord(word)) return false;
  return word.find_first_not_of("=<>+-*/") != std::string_view::npos;
}

// `dim Count` then `run count`: a name that is not declared, though one that
// differs from it only by case or width is.
std::optional<Hint> nameLikeDeclared(const Look& l) {
  for (std::size_t at = l.HeadEnd(); at < l.statement.size();) {
    std::size_t begin = l.statement.find_first_not_of(' ', at);
    if (begin == std::string_view::npos) break;
    std::size_t end = std::min(l.statement.find(' ', begin), l.statement.size());
    at = end;
    std::string_view word = l.Bytes(begin, end);
    if (word.size() > 2 && (word.substr(0, 2) == "++" || word.substr(0, 2) == "--")) word.remove_prefix(2), begin += 2;
    if (!mayBeName(word) || std::find(l.names.begin(), l.names.end(), word) != l.names.end()) continue;
    std::string key = folded(word);
    for (std::string_view name : l.names)
      if (folded(name) == key)
        return hint("変数「" + std::string(word) + "」は定義されていません。定義されているのは「" + std::string(name) +
                        "」です（大文字と小文字、全角と半角は別の文字です）。",
                    {{begin, end}});
  }
  return std::nullopt;
}

// What a run of full-width forms holds: letters, else digits, else signs.
const char* kindOf(std::string_view ascii) {
  if (std::any_of(ascii.begin(), ascii.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }))
    return "文字";
  if (std::any_of(ascii.begin(), ascii.end(), [](char c) { return c >= '0' && c <= '9'; })) return "数字";
  return "記号";
}

// `run １００`, `ｒｕｎ 100`, `let a ＝ 1`: the first run of full-width letters,
// digits or signs, and how it is written in ASCII (a command word small).
std::optional<Hint> fullWidthForms(const Look& l) {
  auto first = std::find_if(l.chars.begin(), l.chars.end(), [](const Char& c) { return halfWidth(c.code) > ' '; });
  if (first == l.chars.end()) return std::nullopt;
  auto last = std::find_if(first, l.chars.end(), [](const Char& c) { return halfWidth(c.code) <= ' '; });
  std::size_t begin = first->begin, end = (last - 1)->end;
  std::string ascii;
  for (auto c = first; c != last; ++c) ascii += halfWidth(c->code);
  std::string written = begin == 0 && end == l.HeadEnd() && IsCommandWord(asciiLower(ascii)) ? asciiLower(ascii) : ascii;
  return hint("「" + std::string(l.Bytes(begin, end)) + "」は全角の" + kindOf(ascii) + "です。半角で「" + written +
                  "」と書きます。",
              {{begin, end}});
}

// The table of slips: what each one looks for and the keys it can cause, in
// the order they are tried. A key not listed in a row never gets its hint.
struct Slip {
  std::optional<Hint> (*find)(const Look&);
  std::array<Key, 4> keys;
};
constexpr Key kNone = Key::none;
constexpr Slip kSlips[] = {
    {commentWithoutComma, {Key::nocom, Key::nodim, Key::syntax, Key::nolabel}},
    {fullWidthBlank, {Key::nocom, Key::nodim, Key::syntax, Key::nolabel}},
    {upperCaseCommand, {Key::nocom, kNone, kNone, kNone}},
    {nameLikeDeclared, {Key::nodim, kNone, kNone, kNone}},
    {fullWidthForms, {Key::nocom, Key::nodim, Key::syntax, Key::nolabel}},
};

// The names of a store's records, in order of declaration.
std::vector<std::string_view> namesOf(const std::vector<StoreRecord>& records) {
  std::vector<std::string_view> names;
  names.reserve(records.size());
  for (const StoreRecord& record : records) names.push_back(record.name);
  return names;
}

Hint findHint(std::string_view statement, Key key, std::vector<std::string_view> names) {
  if (statement.size() > kMaxHintBytes) return {};
  Look look{statement, characters(statement), std::move(names)};
  for (const Slip& slip : kSlips) {
    if (std::find(slip.keys.begin(), slip.keys.end(), key) == slip.keys.end()) continue;
    if (std::optional<Hint> found = slip.find(look)) return *found;
  }
  return {};
}

}  // namespace

Hint FindHint(std::string_view statement, Key key, std::string_view store) {
  if (!IsFailure(key)) return {};
  std::vector<StoreRecord> records;
  ParseRecords(store, VariableStore::kAllRecords, records);
  return findHint(statement, key, namesOf(records));
}

Hint FindHint(std::string_view statement, Key key, const VariableStore& store) {
  if (!IsFailure(key)) return {};
  StoreHead head = store.ReadHead(VariableStore::kAllRecords);
  return findHint(statement, key, namesOf(head.Records()));
}

}  // namespace pz
