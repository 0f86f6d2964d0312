#include "engine/Warnings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "base/Divide.h"
#include "base/FastPaths.h"
#include "base/Keywords.h"
#include "base/Program.h"
#include "engine/Jumps.h"
#include "engine/SlipText.h"
#include "vars/LetCal.h"

namespace pz {
namespace {

// What the whole file holds that a statement's jump may look for: which
// targets some item is (a jump lands after the first item equal to its
// target), and each label with the line it first stands on.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

struct FileFacts {
  TextSet matched;  // the jump targets that some item is
  std::unordered_map<std::string_view, std::size_t> firstLabelLine;
  std::vector<std::string_view> labels;  // each once, in order
  // Where the first label or statement that a rule looks at begins: the
  // items before it get no warning, so the rules' reading starts there.
  std::optional<Cursor> firstRuled;
};

// One item of the file with its split, as the rules look at it.
struct Look {
  std::string_view item;
  std::size_t line = 0;
  std::vector<SourceWord> words;  // the statement's words where they stand
  std::string command, argument;  // its split
  const FileFacts& facts;
  bool detailed = true;  // whether the warning will be listed: worth a guess

  bool Is(std::string_view word) const { return command == word; }
  bool IsLabel() const { return !item.empty() && item[0] == ':'; }
  bool IsStatement() const { return item.empty() || (item[0] != ':' && item[0] != '\''); }
  // The bytes from the start of word `first` to the end of the statement;
  // empty at the statement's end when there is no such word.
  ByteRange From(std::size_t first) const {
    if (first >= words.size()) return {item.size(), item.size()};
    return {words[first].begin, words.back().end};
  }
  std::string_view Bytes(ByteRange r) const { return item.substr(r.begin, r.end - r.begin); }
};

// A rule's finding: its text and its bytes of the item.
struct Found {
  std::string text;
  ByteRange range;
};

std::string quoted(std::string_view text) { return "「" + std::string(text) + "」"; }

// A text that a split shrinks: a tab, or two blanks in a row.
bool shrinks(std::string_view written) {
  return written.find('\t') != std::string_view::npos || written.find("  ") != std::string_view::npos;
}

// `if n < 10 then :x`: the second word is passed over, so every if tests
// equality.
std::optional<Found> ifComparison(const Look& l) {
  static constexpr std::string_view kOthers[] = {"<",  ">",  "<=", ">=", "<>", "!=", "=<", "=>",
                                                 "＜", "＞", "≦",  "≧",  "≠",  "≤",  "≥"};
  if (!l.IsStatement() || !l.Is("if") || l.words.size() < 3) return std::nullopt;
  const SourceWord& w = l.words[2];
  if (std::find(std::begin(kOthers), std::end(kOthers), w.text) == std::end(kOthers)) return std::nullopt;
  return Found{"if は二つの値が等しいかどうかだけを比べます。" + quoted(w.text) + "と書いても「=」と同じで、等しいときに飛びます。",
               {w.begin, w.end}};
}

// `if n = 10 then goto :x`: the target is looked for as an item, the
// statement is not run.
std::optional<Found> ifTargetStatement(const Look& l) {
  if (!l.IsStatement() || !l.Is("if") || l.words.size() < 6 || !IsCommandWord(l.words[5].text)) return std::nullopt;
  ByteRange target = l.From(5);
  std::string_view written = l.Bytes(target);
  if (l.words[5].text == "goto" && l.words.size() > 6) {
    std::string fixed = Replaced(l.item, target.begin, target.end, l.Bytes(l.From(6)));
    return Found{"if の飛び先には命令ではなくラベルを書きます。" + quoted(fixed) + "と書きます。", target};
  }
  return Found{"if の飛び先には命令ではなくラベルを書きます。" + quoted(written) +
                   "は実行されず、" + quoted(written) + "という項目が飛び先として探されます。",
               target};
}

// `if n = 10 :done`: the label stands where "then" goes, and the target is
// empty.
std::optional<Found> ifEmptyTarget(const Look& l) {
  if (!l.IsStatement() || !l.Is("if") || l.words.size() > 5 || l.words.size() < 4) return std::nullopt;
  if (l.words.size() == 5 && !l.words[4].text.empty() && l.words[4].text[0] == ':') {
    const SourceWord& w = l.words[4];
    std::string fixed = Replaced(l.item, w.begin, w.begin, "then ");
    return Found{"「then」がないので" + quoted(w.text) + "は飛び先になりません。" + quoted(fixed) + "と書きます。",
                 {w.begin, w.end}};
  }
  return Found{"if の飛び先がありません。「then」の後ろに飛び先のラベルを書きます。", {0, l.item.size()}};
}

// The target of a goto or an if as the run looks it up, and where it is
// written; nothing for another statement, a bare goto or an empty target.
struct Target {
  std::string text;
  ByteRange written;
};
std::optional<Target> jumpTarget(const Look& l) {
  if (!l.IsStatement()) return std::nullopt;
  std::size_t first = 0;
  std::string text;
  if (l.Is("goto")) {
    first = 1;
    text = l.argument;
  } else if (l.Is("if")) {
    first = 5;
    text = ReadIf(l.argument).target;
  } else {
    return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  return Target{std::move(text), l.From(first)};
}

// `goto :a  b`: the split shrinks the target, so it is looked for as
// «:a b», which no item is.
std::optional<Found> shrunkTarget(const Look& l) {
  std::optional<Target> t = jumpTarget(l);
  if (!t || !shrinks(l.Bytes(t->written)) || l.facts.matched.count(t->text) != 0) return std::nullopt;
  return Found{"飛び先の続いた空白とタブは詰められて" + quoted(t->text) +
                   "が探されますが、それと同じ項目はありません。実行するとここで止まります。",
               t->written};
}

// `goto :tpo`: no item is the target, so the run stops there with nolabel.
std::optional<Found> missingTarget(const Look& l) {
  std::optional<Target> t = jumpTarget(l);
  if (!t || shrinks(l.Bytes(t->written)) || l.facts.matched.count(t->text) != 0) return std::nullopt;
  if (l.Is("if") && IsCommandWord(l.words[5].text)) return std::nullopt;  // ifTargetStatement's
  std::string when = l.Is("if") ? "条件が合うと" : "実行すると";
  std::string text = "飛び先" + quoted(t->text) + "と同じ項目がありません。";
  constexpr std::size_t kLongestGuessed = 64;  // bytes: a longer target is no typed label
  if (l.detailed && t->text.size() <= kLongestGuessed)
    if (std::optional<Near> label = NearLabel(t->text, l.facts.labels))
      return Found{text + quoted(Replaced(l.item, t->written.begin, t->written.end, label->text)) + "と書きます。",
                   t->written};
  return Found{text + when + "ここで止まります。", t->written};
}

// `:a` a second time: a jump to it lands after the first.
std::optional<Found> duplicateLabel(const Look& l) {
  if (!l.IsLabel()) return std::nullopt;
  std::size_t first = l.facts.firstLabelLine.at(l.item);
  if (first == l.line) return std::nullopt;
  return Found{"ラベル" + quoted(l.item) + "は " + std::to_string(first) + " 行目にもあります。飛ぶときは最初の" +
                   quoted(l.item) + "の後ろへ飛びます。",
               {0, l.item.size()}};
}

// `:a  b`: every target is shrunk, so none is ever equal to this label.
std::optional<Found> labelNeverMatches(const Look& l) {
  if (!l.IsLabel() || !shrinks(l.item)) return std::nullopt;
  return Found{"このラベルには続いた空白かタブがあります。飛び先はそれを詰めて探されるので、ここへは飛べません。",
               {0, l.item.size()}};
}

// What follows the words a statement ends with: a comment or another
// statement without the comma before it, as a fixed statement; nothing for
// other words.
std::optional<std::string> missingComma(const Look& l, const SourceWord& next) {
  bool comment = next.text[0] == '\'';
  if (!comment && !IsCommandWord(next.text)) return std::nullopt;
  std::size_t end = next.begin;
  while (end > 0 && (l.item[end - 1] == ' ' || l.item[end - 1] == '\t')) --end;
  return Replaced(l.item, end, next.begin, ", ");
}

std::string commaText(const SourceWord& next, const std::string& fixed) {
  const char* what = next.text[0] == '\'' ? "注釈の「'」の前にコンマがありません。" : "文を区切るコンマがありません。";
  return what + quoted(fixed) + "と書きます。";
}

// `let n = n + 1 * 2`: let and cal work out one operation; the words after
// its second operand are passed over.
std::optional<Found> ignoredByLetCal(const Look& l) {
  if (!l.IsStatement() || !(l.Is("let") || l.Is("cal"))) return std::nullopt;
  LetCalParts parts;
  if (ScanLetCal(l.argument, parts) != Key::none || parts.op == 0) return std::nullopt;
  std::string_view after = std::string_view(l.argument).substr(std::size_t(parts.operand2.data() - l.argument.data()) +
                                                               parts.operand2.size());
  std::size_t ignored = 0;  // the words passed over
  for (const SourceWord& w : SourceWords(after)) ignored += !w.text.empty();
  if (ignored == 0 || ignored >= l.words.size()) return std::nullopt;
  const SourceWord& next = l.words[l.words.size() - ignored];
  ByteRange range = l.From(l.words.size() - ignored);
  if (std::optional<std::string> fixed = missingComma(l, next)) return Found{commaText(next, *fixed), range};
  std::string_view used(parts.operand1.data(),
                        std::size_t(parts.operand2.data() + parts.operand2.size() - parts.operand1.data()));
  return Found{l.command + " が計算するのは" + quoted(used) + "までです。後ろの" + quoted(l.Bytes(range)) +
                   "は読まれません。計算は一つの文で一回です。",
               range};
}

// `dim a b`: one variable named «a b», which an assignment cannot name.
std::optional<Found> dimWithBlank(const Look& l) {
  if (!l.IsStatement() || !l.Is("dim") || l.words.size() < 3) return std::nullopt;
  const SourceWord& next = l.words[2];
  if (std::optional<std::string> fixed = missingComma(l, next)) return Found{commaText(next, *fixed), l.From(2)};
  std::string fixed = "dim " + l.words[1].text;
  for (std::size_t i = 2; i < l.words.size(); ++i) fixed += ", dim " + l.words[i].text;
  return Found{"dim は" + quoted(l.argument) + "を空白ごと一つの変数の名前にします。let や cal はこの名前に代入できません。"
                   "一つずつ定義するなら" + quoted(fixed) + "と書きます。",
               l.From(1)};
}

// The table of warnings, in the order they are tried on each item; an item
// may get several.
using Rule = std::optional<Found> (*)(const Look&);
constexpr Rule kRules[] = {
    ifComparison, ifTargetStatement, ifEmptyTarget, shrunkTarget, missingTarget,
    duplicateLabel, labelNeverMatches, ignoredByLetCal, dimWithBlank,
};

// The items of `program` in order, each with the line it stands on.
// From `at`, each visited with where its reading began.
template <typename Visit>
void forEachItemFrom(std::string_view program, Cursor at, Visit&& visit) {
  for (;;) {
    Cursor before = at;
    std::optional<std::string_view> item = ReadItem(program, at);
    if (!item) return;
    if constexpr (std::is_invocable_v<Visit, std::string_view, std::size_t, Cursor>) visit(*item, before.line, before);
    else visit(*item, before.line);
  }
}

template <typename Visit>
void forEachItem(std::string_view program, Visit&& visit) {
  forEachItemFrom(program, Cursor{}, std::forward<Visit>(visit));
}

// The command word of a statement, when it is one a rule looks at (a
// statement's split drops its tabs); "" for any other. Reads no further
// than the longest such word.
std::string_view ruledCommand(std::string_view item) {
  static constexpr std::string_view kRuled[] = {"if", "goto", "let", "cal", "dim"};
  char head[5];
  std::size_t n = 0;
  for (char c : item) {
    if (c == ' ') break;
    if (c == '\t') continue;
    if (n == sizeof head) return {};
    head[n++] = c;
  }
  for (std::string_view word : kRuled)
    if (word == std::string_view(head, n)) return word;
  return {};
}

// Lists `found` unless the list is full; counts it either way.
class List {
 public:
  void Add(Warning w) {
    ++count_;
    if (count_ <= kMaxWarnings) listed_.push_back(std::move(w));
    else if (count_ == kMaxWarnings + 1) firstLeftOut_ = w;
  }
  bool Full() const { return count_ >= kMaxWarnings; }
  std::vector<Warning> Take() && {
    if (count_ > kMaxWarnings) {
      ByteRange at{firstLeftOut_.range.begin, firstLeftOut_.range.begin};
      listed_.push_back({firstLeftOut_.line, at, "ほか " + std::to_string(count_ - kMaxWarnings) + " 件"});
    }
    return std::move(listed_);
  }

 private:
  std::size_t count_ = 0;
  std::vector<Warning> listed_;
  Warning firstLeftOut_;
};

// The facts of the file in two readings, memory for the labels and the jump
// targets only: first the labels and the targets, then which targets some
// item matches.
FileFacts factsOf(std::string_view program) {
  FileFacts facts;
  TextSet targets;
  forEachItem(program, [&](std::string_view item, std::size_t line, Cursor before) {
    bool label = !item.empty() && item[0] == ':';
    if (label && facts.firstLabelLine.emplace(item, line).second) facts.labels.push_back(item);
    std::string_view command = label ? std::string_view() : ruledCommand(item);
    if ((label || !command.empty()) && !facts.firstRuled) facts.firstRuled = before;
    if (command != "goto" && command != "if") return;
    std::string head, argument;
    Divide(item, head, argument);
    targets.insert(command == "goto" ? std::move(argument) : ReadIf(argument).target);
  });
  if (targets.empty()) return facts;
  forEachItem(program, [&](std::string_view item, std::size_t) {
    if (auto t = targets.find(item); t != targets.end()) facts.matched.insert(targets.extract(t).value());
  });
  return facts;
}

void findAll(std::string_view program, const std::optional<Warning>& afterRun, List& list, bool plain) {
  bool runWarningDone = !afterRun;
  if (!plain && !MayWarn(program)) {
    if (!runWarningDone) list.Add(*afterRun);
    return;
  }
  FileFacts facts = factsOf(program);
  if (!plain && !facts.firstRuled) {
    if (!runWarningDone) list.Add(*afterRun);
    return;
  }
  forEachItemFrom(program, plain || !facts.firstRuled ? Cursor{} : *facts.firstRuled, [&](std::string_view item, std::size_t line) {
    std::size_t begin = std::size_t(item.data() - program.data());
    if (!runWarningDone && afterRun->range.begin <= begin) {
      list.Add(*afterRun);
      runWarningDone = true;
    }
    bool label = !item.empty() && item[0] == ':';
    if (!label && ruledCommand(item).empty()) return;
    Look look{.item = item, .line = line, .words = SourceWords(item), .command = {}, .argument = {},
              .facts = facts, .detailed = !list.Full()};
    if (!label) Divide(item, look.command, look.argument);
    for (Rule rule : kRules) {
      if (std::optional<Found> f = rule(look))
        list.Add({line, {begin + f->range.begin, begin + f->range.end}, std::move(f->text)});
      look.detailed = !list.Full();
    }
  });
  if (!runWarningDone) list.Add(*afterRun);
}

// The warnings after a run that ended with `ended`, or none.
std::optional<Warning> runWarning(std::string_view program, Key ended, const DrawingRecord& drawing) {
  bool whole = ended == Key::none || ended == Key::end;
  if (whole && !drawing.lineRequested && drawing.penUpRunLine != 0 && drawing.penUpRun.end <= program.size())
    return Warning{drawing.penUpRunLine, drawing.penUpRun,
                   "線が一本も描かれませんでした。最初の run の前に「pen 1」を書きます。"};
  return std::nullopt;
}

std::vector<Warning> find(std::string_view program, const std::optional<Warning>& afterRun, bool plain) {
  List list;
  findAll(program, afterRun, list, plain);
  return std::move(list).Take();
}

}  // namespace

namespace {

constexpr std::string_view kNeeded[] = {":", "\t", "if", "goto", "let", "cal", "dim"};

bool neededAt(std::string_view program, std::size_t at) {
  std::string_view rest = program.substr(at);
  for (std::string_view needed : kNeeded)
    if (rest.starts_with(needed)) return true;
  return false;
}

}  // namespace

bool MayWarnBySearches(std::string_view program) {
  for (std::string_view needed : kNeeded)
    if (program.find(needed) != std::string_view::npos) return true;
  return false;
}

// Each word of eight bytes is tested at once for a byte that can begin a
// needed text: ':', a tab, or a letter from c to l (the first letters of
// cal, dim, goto, if and let). Only the bytes of a word that has one are
// looked at one by one; a byte of 0x80 or above (UTF-8 beyond ASCII) never
// begins one.
bool MayWarnInOnePass(std::string_view program) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kLow7 = kOnes * 0x7F, kHigh = kOnes * 0x80;
  // The high bit of each byte of `x` that is 0, of no other.
  auto zeroBytes = [](std::uint64_t x) { return ~(((x & kLow7) + kLow7) | x | kLow7); };
  // The high bit of each byte above 'b' and below 'm', of no other: both
  // sums stay inside their byte, as the high bits are cleared first.
  auto letterBytes = [](std::uint64_t x) {
    std::uint64_t low = x & kLow7;
    return (kOnes * (127 + 'm') - low) & ~x & (low + kOnes * (127 - 'b')) & kHigh;
  };
  std::size_t at = 0;
  for (; at + 8 <= program.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, program.data() + at, sizeof word);
    std::uint64_t starts = letterBytes(word) | zeroBytes(word ^ (kOnes * ':')) | zeroBytes(word ^ (kOnes * '\t'));
    if (starts == 0) continue;
    for (std::size_t k = 0; k < 8; ++k)
      if (((starts >> (8 * k)) & 0x80) && neededAt(program, at + k)) return true;
  }
  for (; at < program.size(); ++at)
    if (neededAt(program, at)) return true;
  return false;
}

bool MayWarn(std::string_view program) {
#ifdef PZ_ONE_PASS_SCAN
  return MayWarnInOnePass(program);
#else
  return MayWarnBySearches(program);
#endif
}

std::vector<Warning> FindWarnings(std::string_view program) {
  return find(program, std::nullopt, IsPlain(FastPath::warningsScan));
}

std::vector<Warning> FindWarnings(std::string_view program, Key ended, const DrawingRecord& drawing) {
  return find(program, runWarning(program, ended, drawing), IsPlain(FastPath::warningsScan));
}

std::vector<Warning> PlainFindWarnings(std::string_view program, Key ended, const DrawingRecord& drawing) {
  return find(program, runWarning(program, ended, drawing), true);
}

}  // namespace pz
