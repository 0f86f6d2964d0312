#include "engine/Hint.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_set>

#include "base/Divide.h"
#include "base/Keywords.h"
#include "base/NumberReading.h"
#include "base/Program.h"
#include "engine/Jumps.h"
#include "engine/SlipText.h"
#include "vars/LetCal.h"
#include "vars/StoreFormat.h"
#include "vars/VariableStore.h"

namespace pz {
namespace {

// What a slip finder looks at: the statement, its characters and words, the
// names declared in the store, the labels of the program.
struct Look {
  std::string_view statement;
  std::vector<Char> chars;
  std::vector<SourceWord> words;
  std::vector<std::string_view> names;
  std::string_view program;  // "" when the host has no program text
  std::vector<std::size_t> wordOf;  // for each character, its word's index; words.size() for a blank

  Look(std::string_view s, std::vector<std::string_view> n, std::string_view p);

  std::string_view Bytes(std::size_t begin, std::size_t end) const { return statement.substr(begin, end - begin); }
  // Where a comment written inside the statement begins: its first "'".
  std::size_t CommentStart() const { return std::min(statement.find('\''), statement.size()); }
  bool Declared(std::string_view word) const { return std::find(names.begin(), names.end(), word) != names.end(); }
  std::string_view Command() const { return words.empty() ? std::string_view() : std::string_view(words[0].text); }
};

std::string quoted(std::string_view text) { return "「" + std::string(text) + "」"; }

std::optional<Hint> hint(std::string body, std::vector<ByteRange> marks) {
  return Hint{"ヒント: " + body, std::move(marks)};
}

// `text` with each range of `marks` (in order, apart) replaced by the text
// beside it.
std::string fixed(std::string_view text, const std::vector<std::pair<ByteRange, std::string>>& changes) {
  std::string out;
  std::size_t at = 0;
  for (const auto& [range, with] : changes) {
    out += text.substr(at, range.begin - at);
    out += with;
    at = range.end;
  }
  out += text.substr(at);
  return out;
}

std::vector<ByteRange> rangesOf(const std::vector<std::pair<ByteRange, std::string>>& changes) {
  std::vector<ByteRange> out;
  for (const auto& c : changes) out.push_back(c.first);
  return out;
}

// The statement before `quote` without the blanks that end it.
std::string_view before(const Look& l, std::size_t quote) {
  std::string_view b = l.statement.substr(0, quote);
  while (!b.empty() && (b.back() == ' ' || b.back() == '\t')) b.remove_suffix(1);
  return b;
}

// `run 100， ' 前へ`: the comma before a comment typed full-width, so the
// comment is no item of its own.
std::optional<Hint> fullWidthCommaBeforeComment(const Look& l) {
  std::size_t quote = l.CommentStart();
  if (quote == l.statement.size()) return std::nullopt;
  std::string_view b = before(l, quote);
  for (std::string_view comma : {"，", "、"}) {
    if (b.size() <= comma.size() || b.substr(b.size() - comma.size()) != comma) continue;
    std::size_t at = b.size() - comma.size();
    std::string fix = std::string(before(l, at)) + ", " + std::string(l.statement.substr(quote));
    return hint("注釈の「'」の前のコンマが全角の" + quoted(comma) + "です。半角のコンマで" + quoted(fix) + "と書きます。",
                {{at, b.size()}});
  }
  return std::nullopt;
}

// `run 100 ' 前へ`: a comment after a statement without the comma that
// would make it an item of its own.
std::optional<Hint> commentWithoutComma(const Look& l) {
  std::size_t quote = l.CommentStart();
  if (quote == l.statement.size()) return std::nullopt;
  std::string_view b = before(l, quote);
  if (b.empty()) return std::nullopt;
  std::string fix = std::string(b) + ", " + std::string(l.statement.substr(quote));
  return hint("注釈の「'」の前にコンマがありません。" + quoted(fix) + "と書きます。", {{quote, quote + 1}});
}

// `run　100`: a full-width blank, which separates nothing.
std::optional<Hint> fullWidthBlank(const Look& l) {
  std::vector<std::pair<ByteRange, std::string>> changes;
  for (const Char& c : l.chars)
    if (c.code == 0x3000) changes.push_back({{c.begin, c.end}, " "});
  if (changes.empty()) return std::nullopt;
  return hint("全角の空白が入っています。半角の空白にして" + quoted(fixed(l.statement, changes)) + "と書きます。",
              rangesOf(changes));
}

// A blank other than U+0020 and U+3000: no-break and typographic spaces.
bool otherBlank(char32_t c) {
  return c == 0x00A0 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F || c == 0xFEFF;
}

// `run<Tab>100`: a tab between two words, which the split drops, so the
// words run together; or a blank that is no U+0020.
std::optional<Hint> tabOrOtherBlank(const Look& l) {
  std::vector<std::pair<ByteRange, std::string>> changes;
  bool tab = false;
  std::string_view s = l.statement;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\t') continue;
    std::size_t end = i;
    while (end < s.size() && s[end] == '\t') ++end;
    bool joins = i > 0 && s[i - 1] != ' ' && end < s.size() && s[end] != ' ';
    if (joins) changes.push_back({{i, end}, " "});
    tab = tab || joins;
    i = end - 1;
  }
  for (const Char& c : l.chars)
    if (otherBlank(c.code)) changes.push_back({{c.begin, c.end}, " "});
  if (changes.empty()) return std::nullopt;
  std::sort(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first.begin < b.first.begin; });
  std::string cause = tab ? "単語の間にタブが入っています。タブは区切りになりません。"
                          : "単語の間に半角ではない空白が入っています。";
  return hint(cause + "半角の空白で" + quoted(fixed(l.statement, changes)) + "と書きます。", rangesOf(changes));
}

// `Pen 1`: a command word with capitals; the words are written small.
std::optional<Hint> upperCaseCommand(const Look& l) {
  if (l.words.empty()) return std::nullopt;
  const SourceWord& head = l.words[0];
  std::string small = AsciiLower(head.text);
  if (small == head.text || !IsCommandWord(small) || head.text.size() != head.end - head.begin) return std::nullopt;
  return hint("命令は小文字で書きます。" + quoted(Replaced(l.statement, head.begin, head.end, small)) + "と書きます。",
              {{head.begin, head.end}});
}

// Whether `word` reads as a value here: a number, a declared name, or a
// relative change by one.
bool knownOperand(const Look& l, std::string_view word) {
  if (word.size() >= 3 && (word.substr(0, 2) == "++" || word.substr(0, 2) == "--")) word.remove_prefix(2);
  return IsNumText(word) || l.Declared(word);
}

// The first word from `first` on that is a command word: where a comma
// was left out.
std::optional<std::size_t> commandWordFrom(const Look& l, std::size_t first) {
  for (std::size_t i = first; i < l.words.size(); ++i)
    if (IsCommandWord(l.words[i].text)) return i;
  return std::nullopt;
}

std::optional<Hint> commaBefore(const Look& l, std::size_t word) {
  std::size_t end = l.words[word - 1].end;
  std::string fix = Replaced(l.statement, end, l.words[word].begin, ", ");
  return hint("文を区切るコンマがありません。" + quoted(fix) + "と書きます。", {{l.words[word].begin, l.words[word].end}});
}

// Whether some item of `program` is `target`: where a jump to it lands.
bool isItem(std::string_view program, std::string_view target) {
  Cursor at;
  while (auto item = ReadItem(program, at))
    if (*item == target) return true;
  return false;
}

// `run 100 rot 90`, `run 100 200`: a second statement without the comma
// before it, or more values than the command reads, which then looks the
// words up as one name («100 200»).
std::optional<Hint> missingComma(const Look& l) {
  std::string_view command = l.Command();
  if (l.words.size() < 3) return std::nullopt;
  std::size_t operands = command == "point" ? 2 : command == "run" || command == "rot" || command == "pen" ? 1 : 0;
  if (operands > 0) {
    if (operands == 2 && !knownOperand(l, l.words[1].text)) return std::nullopt;  // x failed first
    if (l.words.size() <= operands + 1) return std::nullopt;
    if (auto at = commandWordFrom(l, operands + 1)) return commaBefore(l, *at);
    const SourceWord& first = l.words[operands];
    std::string looked(l.Bytes(first.begin, l.words.back().end));
    std::string fix(l.Bytes(0, l.words[operands].end));
    for (std::size_t i = operands + 1; i < l.words.size(); ++i) fix += ", " + std::string(command) + " " + l.words[i].text;
    std::string count = operands == 1 ? "一つ" : "二つ";
    return hint(std::string(command) + " が読む値は" + count + "なので、" + quoted(looked) +
                    "が一つの変数の名前として探されました。文を分けるなら" + quoted(fix) + "と書きます。",
                {{l.words[operands + 1].begin, l.words.back().end}});
  }
  if (command == "let" || command == "cal") {
    // The first command word after which the statement before it scans.
    for (std::size_t i = 2; i < l.words.size(); ++i) {
      if (!IsCommandWord(l.words[i].text)) continue;
      std::string head, argument;
      Divide(l.Bytes(0, l.words[i - 1].end), head, argument);
      LetCalParts parts;
      if (ScanLetCal(argument, parts) == Key::none) return commaBefore(l, i);
    }
    return std::nullopt;
  }
  if (command == "goto" || command == "if") {
    std::size_t first = command == "goto" ? 2 : 6;
    auto at = commandWordFrom(l, first);
    if (!at) return std::nullopt;
    std::string head, argument;
    Divide(l.Bytes(0, l.words[*at - 1].end), head, argument);
    std::string target = command == "goto" ? argument : ReadIf(argument).target;
    bool isLabel = l.program.empty() ? !target.empty() && target[0] == ':' : isItem(l.program, target);
    if (isLabel) return commaBefore(l, *at);
  }
  return std::nullopt;
}

// Whether character `i` stands in a declared name, where a character of
// any kind may stand, or in the command word.
bool inNameOrCommand(const Look& l, std::size_t i) {
  std::size_t w = l.wordOf[i];
  return w == 0 || (w < l.words.size() && l.Declared(l.words[w].text));
}

bool asciiDigit(char32_t c) { return c >= '0' && c <= '9'; }

// `run 100、rot 90`, `run 1。5`: the Japanese comma or full stop typed for a
// comma or a point, outside a comment and a declared name.
std::optional<Hint> japanesePunctuation(const Look& l) {
  std::size_t comment = l.CommentStart();
  std::vector<std::pair<ByteRange, std::string>> changes;
  std::string cause;
  for (std::size_t i = 0; i < l.chars.size(); ++i) {
    const Char& c = l.chars[i];
    if (c.begin >= comment) break;
    if ((c.code != U'、' && c.code != U'。') || (l.wordOf[i] != 0 && inNameOrCommand(l, i))) continue;
    bool point = c.code == U'。' && i > 0 && i + 1 < l.chars.size() && asciiDigit(l.chars[i - 1].code) &&
                 asciiDigit(l.chars[i + 1].code);
    bool last = c.code == U'。' && l.statement.find_first_not_of(" \t", c.end) == std::string_view::npos;
    bool blankAfter = c.end < l.statement.size() && (l.statement[c.end] == ' ' || l.statement[c.end] == '\t');
    std::string with = point ? "." : last ? "" : blankAfter ? "," : ", ";
    if (cause.empty())
      cause = point  ? "「。」は全角の句点です。小数点は半角のピリオドで、"
              : last ? "文の終わりに「。」は要りません。"
                     : quoted(l.Bytes(c.begin, c.end)) + "は全角です。文の区切りは半角のコンマで、";
    std::size_t end = c.end;
    if (last) {  // the blanks before it go too
      std::size_t begin = c.begin;
      while (begin > 0 && l.statement[begin - 1] == ' ') --begin;
      changes.push_back({{begin, end}, with});
      continue;
    }
    changes.push_back({{c.begin, end}, with});
  }
  if (changes.empty()) return std::nullopt;
  std::vector<ByteRange> marks;
  for (const auto& c : changes) marks.push_back({c.first.end - 3, c.first.end});
  return hint(cause + quoted(fixed(l.statement, changes)) + "と書きます。", marks);
}

bool dash(char32_t c) { return c == U'ー' || c == U'―' || c == U'−'; }

// `rot ー90`, `point ーー90 0`, `let a = 5ー3`, `let a = 2 × 3`: a long
// vowel mark or a dash typed for a minus or "--" where an operand starts or
// between digits (never inside a word such as スピード), and 「×」 「÷」 for
// "*" and "/"; outside a comment and a declared name.
std::optional<Hint> signsForOperators(const Look& l) {
  std::size_t comment = l.CommentStart();
  std::vector<std::pair<ByteRange, std::string>> changes;
  std::string first;
  for (std::size_t i = 0; i < l.chars.size(); ++i) {
    const Char& c = l.chars[i];
    if (c.begin >= comment) break;
    if (inNameOrCommand(l, i)) continue;
    std::string with;
    if (c.code == U'×') with = "*";
    else if (c.code == U'÷') with = "/";
    else if (dash(c.code)) {
      auto at = [&](std::size_t k) { return k < l.chars.size() ? l.chars[k].code : char32_t(' '); };
      bool wordStart = i == 0 || l.chars[i - 1].code == ' ' || l.chars[i - 1].code == '\t' || dash(l.chars[i - 1].code);
      bool secondOfTwo = i > 0 && dash(l.chars[i - 1].code) && (i < 2 || at(i - 2) == ' ');
      std::size_t run = 1;
      while (dash(at(i + run))) ++run;
      char32_t next = at(i + run);
      // A dash alone stands for the sign of a let or cal between two operands.
      bool operatorWord = next == ' ' && i + 1 < l.chars.size() && (l.Command() == "let" || l.Command() == "cal");
      bool operandStart = wordStart && (secondOfTwo || (run == 1 && (asciiDigit(next) || next == '.' || operatorWord)) ||
                                        (run == 2 && next != ' '));
      bool betweenDigits = i > 0 && asciiDigit(l.chars[i - 1].code) && asciiDigit(next) && run == 1;
      if (!operandStart && !betweenDigits) continue;
      with = "-";
    } else {
      continue;
    }
    if (first.empty()) first = std::string(l.Bytes(c.begin, c.end));
    changes.push_back({{c.begin, c.end}, with});
  }
  if (changes.empty()) return std::nullopt;
  std::string fix = quoted(fixed(l.statement, changes));
  std::string cause = first == "×"   ? "「×」は全角の記号です。掛け算は半角の「*」で、"
                      : first == "÷" ? "「÷」は全角の記号です。割り算は半角の「/」で、"
                      : first == "ー" ? "「ー」は長音の記号です。マイナスは半角の「-」で、"
                      : first == "―" ? "「―」はダッシュの記号です。マイナスは半角の「-」で、"
                                      : "「−」は全角のマイナス記号です。マイナスは半角の「-」で、";
  return hint(cause + fix + "と書きます。", rangesOf(changes));
}

// The labels of the program: its items that begin with ":", each once.
std::vector<std::string_view> labelsOf(std::string_view program) {
  std::vector<std::string_view> labels;
  std::unordered_set<std::string_view> seen;
  Cursor at;
  while (auto item = ReadItem(program, at))
    if (!item->empty() && (*item)[0] == ':' && seen.insert(*item).second) labels.push_back(*item);
  return labels;
}

// `goto :Top`, `goto top`, `goto :tpo` with the label `:top`: a target that
// no item is, close to one label.
std::optional<Hint> targetNearLabel(const Look& l) {
  std::string_view command = l.Command();
  if ((command != "goto" && command != "if") || l.program.empty()) return std::nullopt;
  std::size_t first = command == "goto" ? 1 : 5;
  if (l.words.size() <= first) return std::nullopt;
  std::string head, argument;
  Divide(l.statement, head, argument);
  std::string target = command == "goto" ? argument : ReadIf(argument).target;
  std::optional<Near> near = NearLabel(target, labelsOf(l.program));
  if (!near) return std::nullopt;
  ByteRange written{l.words[first].begin, l.words.back().end};
  std::string fix = quoted(Replaced(l.statement, written.begin, written.end, near->text));
  std::string label = quoted(near->text);
  switch (near->how) {
    case Nearness::caseOrWidth:
      return hint("ラベル" + label + "とは大文字と小文字、または全角と半角が違います。" + fix + "と書きます。", {written});
    case Nearness::colon:
      return hint("飛び先のラベルには「:」が要ります。" + fix + "と書きます。", {written});
    case Nearness::oneEdit:
      return hint("ラベル" + quoted(target) + "はありません。" + label + "のことなら" + fix + "と書きます。", {written});
  }
  return std::nullopt;
}

// A word of the statement that may name a variable (no number, label, word
// of the language or sign of a comparison or an operation).
bool mayBeName(std::string_view word) {
  if (word.empty() || word[0] == ':' || IsNumText(word) || IsReservedWord(word)) return false;
  return word.find_first_not_of("=<>+-*/") != std::string_view::npos;
}

// `dim Count` then `run count`, or `run cuont`: a name that is not
// declared, close to one that is.
std::optional<Hint> nameNearDeclared(const Look& l) {
  constexpr std::size_t kWordsLookedAt = 64;  // a typed statement is shorter; each word is held against every name
  for (std::size_t i = 1; i < l.words.size() && i <= kWordsLookedAt; ++i) {
    const SourceWord& w = l.words[i];
    std::string_view word = w.text;
    std::size_t begin = w.begin;
    if (word.size() > 2 && (word.substr(0, 2) == "++" || word.substr(0, 2) == "--")) word.remove_prefix(2), begin += 2;
    if (w.text.size() != w.end - w.begin || !mayBeName(word) || l.Declared(word)) continue;
    std::optional<Near> near = NearName(word, l.names);
    if (!near) continue;
    std::string fix = quoted(Replaced(l.statement, begin, w.end, near->text));
    std::string head = "変数" + quoted(word) + "は定義されていません。";
    if (near->how == Nearness::caseOrWidth)
      return hint(head + "定義されているのは" + quoted(near->text) + "で、大文字と小文字、全角と半角は別の文字です。" +
                      fix + "と書きます。",
                  {{begin, w.end}});
    return hint(head + quoted(near->text) + "のことなら" + fix + "と書きます。", {{begin, w.end}});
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

// `run １００`, `ｒｕｎ 100`, `let a ＝ 1`: full-width letters, digits or
// signs; the hint names the first run of them, the fix makes them all ASCII
// (a command word small), outside a comment.
std::optional<Hint> fullWidthForms(const Look& l) {
  std::size_t comment = l.CommentStart();
  std::vector<std::pair<ByteRange, std::string>> changes;
  for (std::size_t i = 0; i < l.chars.size() && l.chars[i].begin < comment;) {
    if (HalfWidth(l.chars[i].code) <= ' ') {
      ++i;
      continue;
    }
    std::size_t begin = l.chars[i].begin;
    std::string ascii;
    for (; i < l.chars.size() && l.chars[i].begin < comment && HalfWidth(l.chars[i].code) > ' '; ++i)
      ascii += HalfWidth(l.chars[i].code);
    std::size_t end = l.chars[i - 1].end;
    bool command = begin == 0 && !l.words.empty() && end == l.words[0].end && IsCommandWord(AsciiLower(ascii));
    changes.push_back({{begin, end}, command ? AsciiLower(ascii) : ascii});
  }
  if (changes.empty()) return std::nullopt;
  const auto& [range, ascii] = changes.front();
  return hint(quoted(l.Bytes(range.begin, range.end)) + "は全角の" + kindOf(ascii) + "です。半角で" +
                  quoted(fixed(l.statement, changes)) + "と書きます。",
              rangesOf(changes));
}

// The table of slips: what each one looks for and the keys it can cause, in
// the order they are tried. A key not listed in a row never gets its hint.
struct Slip {
  std::optional<Hint> (*find)(const Look&);
  std::array<Key, 4> keys;
};
constexpr Key kNone = Key::none;
constexpr Slip kSlips[] = {
    {fullWidthCommaBeforeComment, {Key::nocom, Key::nodim, Key::syntax, Key::nolabel}},
    {commentWithoutComma, {Key::nocom, Key::nodim, Key::syntax, Key::nolabel}},
    {fullWidthBlank, {Key::nocom, Key::nodim, Key::syntax, Key::nolabel}},
    {tabOrOtherBlank, {Key::nocom, Key::nodim, Key::syntax, Key::nolabel}},
    {upperCaseCommand, {Key::nocom, kNone, kNone, kNone}},
    {japanesePunctuation, {Key::nocom, Key::nodim, Key::syntax, Key::nolabel}},
    {missingComma, {Key::nodim, Key::syntax, Key::nolabel, kNone}},
    {signsForOperators, {Key::nodim, Key::syntax, kNone, kNone}},
    {targetNearLabel, {Key::nolabel, kNone, kNone, kNone}},
    {nameNearDeclared, {Key::nodim, kNone, kNone, kNone}},
    {fullWidthForms, {Key::nocom, Key::nodim, Key::syntax, Key::nolabel}},
};

// The names of a store's records, in order of declaration.
std::vector<std::string_view> namesOf(const std::vector<StoreRecord>& records) {
  std::vector<std::string_view> names;
  names.reserve(records.size());
  for (const StoreRecord& record : records) names.push_back(record.name);
  return names;
}

Look::Look(std::string_view s, std::vector<std::string_view> n, std::string_view p)
    : statement(s), chars(Characters(s)), words(SourceWords(s)), names(std::move(n)), program(p) {
  wordOf.assign(chars.size(), words.size());
  std::size_t w = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    while (w < words.size() && words[w].end <= chars[i].begin) ++w;
    if (w < words.size() && words[w].begin <= chars[i].begin) wordOf[i] = w;
  }
}

bool mayHaveHint(std::string_view statement, Key key) {
  if (!IsFailure(key) || statement.size() > kMaxHintBytes) return false;
  return std::any_of(std::begin(kSlips), std::end(kSlips), [key](const Slip& slip) {
    return std::find(slip.keys.begin(), slip.keys.end(), key) != slip.keys.end();
  });
}

// The hint for a statement that may have one, given the declared names.
Hint findHint(std::string_view statement, Key key, std::vector<std::string_view> names, std::string_view program) {
  Look look(statement, std::move(names), program);
  for (const Slip& slip : kSlips) {
    if (std::find(slip.keys.begin(), slip.keys.end(), key) == slip.keys.end()) continue;
    if (std::optional<Hint> found = slip.find(look)) return *found;
  }
  return {};
}

}  // namespace

Hint FindHint(std::string_view statement, Key key, std::string_view store, std::string_view program) {
  if (!mayHaveHint(statement, key)) return {};
  std::vector<StoreRecord> records;
  ParseRecords(store, VariableStore::kAllRecords, records);
  return findHint(statement, key, namesOf(records), program);
}

Hint FindHint(std::string_view statement, Key key, const VariableStore& store, std::string_view program) {
  if (!mayHaveHint(statement, key)) return {};
  StoreHead head = store.ReadHead(VariableStore::kAllRecords);
  return findHint(statement, key, namesOf(head.Records()), program);
}

}  // namespace pz
