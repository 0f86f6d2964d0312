// The page is a Mustache template (kainjow's library), whose {{ }} escapes
// every text for HTML; the table's cells go through libcsv's quoting.
#include "cli/ClassReport.h"

#include <csv.h>
#include <kainjow/mustache.hpp>

#include "base/Key.h"
#include "base/Program.h"

namespace pz {
namespace {

using kainjow::mustache::data;
using kainjow::mustache::mustache;

// The gallery. Cards flow in a grid on a screen and never split across
// printed pages; the picture is shown at twice its size, pixels kept sharp.
constexpr const char* kGallery = R"HTML(<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>PZ の実行結果（{{count}} 本）</title>
<style>
body { font-family: "Noto Sans CJK JP", "Noto Sans JP", sans-serif; margin: 1em; color: #222; }
h1 { font-size: 1.4em; margin: 0 0 .3em; }
.summary { margin: 0 0 1em; }
.cards { display: flex; flex-wrap: wrap; gap: 1em; }
.card { border: 1px solid #999; border-radius: 6px; padding: .6em; width: 862px; max-width: 100%;
        box-sizing: border-box; break-inside: avoid; page-break-inside: avoid; }
.card h2 { font-size: 1.1em; margin: 0 0 .4em; overflow-wrap: anywhere; }
.mark { display: inline-block; min-width: 2.2em; text-align: center; font-weight: bold; }
.good .mark { color: #0a6d1f; }
.bad .mark { color: #b00020; }
.note .mark, .notrun .mark { color: #8a5a00; }
.picture { display: block; width: 858px; height: 394px; max-width: 100%; height: auto; aspect-ratio: 429 / 197;
           image-rendering: pixelated; image-rendering: crisp-edges; border: 1px solid #ccc; }
dl { display: grid; grid-template-columns: max-content 1fr; gap: .2em .8em; margin: .5em 0 0; }
dt { font-weight: bold; }
dd { margin: 0; overflow-wrap: anywhere; white-space: pre-wrap; }
code { font-family: "Noto Sans Mono CJK JP", monospace; }
@media print {
  body { margin: 0; }
  .cards { display: block; }
  .card { width: 100%; margin: 0 0 1em; }
  .picture { width: 100%; }
}
</style>
</head>
<body>
<h1>PZ の実行結果</h1>
<p class="summary">{{count}} 本: ○ {{good}}、× {{bad}}、注意 {{note}}{{#hasNotRun}}、未実行 {{notRun}}{{/hasNotRun}}</p>
<main class="cards">
{{#cards}}
<section class="card {{kind}}" id="card-{{number}}">
<h2><span class="mark">{{mark}}</span> <span class="number">{{number}}</span> <span class="file">{{file}}</span></h2>
{{#hasPicture}}<img class="picture" src="{{picture}}" width="858" height="394" alt="{{file}} の絵">{{/hasPicture}}
<dl>
<dt>終わり方</dt><dd class="outcome">{{outcome}}</dd>
{{#hasLine}}<dt>行</dt><dd class="line">{{line}}</dd>{{/hasLine}}
{{#hasStatement}}<dt>命令</dt><dd class="statement"><code>{{statement}}</code></dd>{{/hasStatement}}
{{#hasHint}}<dt>ヒント</dt><dd class="hint">{{hint}}</dd>{{/hasHint}}
{{#warnings}}<dt>注意</dt><dd class="warning">{{line}} 行目: {{text}}</dd>
{{/warnings}}
{{#ran}}<dt>文の数</dt><dd class="steps">{{steps}}</dd>{{/ran}}
</dl>
</section>
{{/cards}}
</main>
</body>
</html>
)HTML";

// The kind of a mark, for the page's colours.
std::string kindOf(const std::string& mark) {
  // The marks are compared as whole UTF-8 strings with what RowMark returns, and the results are
  // class names in the gallery's style sheet, so all three change together. Any other mark falls
  // through to "notrun".
  if (mark == "○") return "good";
  if (mark == "×") return "bad";
  if (mark == "注意") return "note";
  return "notrun";
}

// A cell that a spreadsheet would take for a formula begins with ' instead.
std::string safeCell(std::string text) {
  // Only the first character decides: "-x" becomes "'-x", while "a=b" stays as it is. The test for
  // empty comes first because front() needs a character.
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
    text.insert(text.begin(), '\'');
  return text;
}

// One cell, quoted by libcsv.
std::string quoted(const std::string& text) {
  std::string cell = safeCell(text);
  // With no destination, csv_write only counts the bytes the quoted cell needs; the second call
  // fills a buffer of that size. The cell a"b takes 6 bytes, two for the outer quotes and one for
  // the doubled inner one, and an empty cell takes 2.
  std::string out(csv_write(nullptr, 0, cell.data(), cell.size()), '\0');
  out.resize(csv_write(out.data(), out.size(), cell.data(), cell.size()));
  return out;
}

// The warnings of a row, one a line.
std::string warningLines(const ClassRow& row) {
  std::string text;
  for (const Warning& w : row.summary.warnings) {
    // The line break goes between warnings, not after the last. It stays inside the cell's quotes,
    // so a row with several warnings is still one record.
    if (!text.empty()) text += '\n';
    text += std::to_string(w.line) + " 行目: " + w.text;
  }
  return text;
}

}  // namespace

// The order of the tests matters: a run that failed gets "×" even if it drew something first, and
// one stopped at a limit gets "注意" even with a picture.
std::string RowMark(const ClassRow& row) {
  if (!row.ran) return "未実行";
  if (IsFailure(row.summary.key)) return "×";
  if (row.summary.key != Key::stopped && row.summary.drew) return "○";
  return "注意";
}

std::string RowOutcome(const ClassRow& row) {
  if (!row.ran) return "未実行";
  return std::string(KeyShortText(row.summary.key, Language::japanese));
}

std::string ShownName(std::string_view name) { return DecodeProgramText(std::string(name)); }

std::string ClassCsv(const std::vector<ClassRow>& rows) {
  // Without the byte order mark a spreadsheet may read the file in the system's own code page and
  // garble the Japanese text.
  std::string csv = "\xEF\xBB\xBF";
  auto addRow = [&csv](const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) csv += ',';
      csv += quoted(cells[i]);
    }
    csv += "\r\n";
  };
  // These ten headings match the ten cells of each row below by position alone, so a column is
  // added or moved in both places.
  addRow({"番号", "ファイル", "判定", "終わり方", "行", "命令", "ヒント", "注意", "文の数", "画像"});
  for (const ClassRow& row : rows) {
    const RunSummary& s = row.summary;
    // Wider than the "×" mark: a run stopped at a limit also has a line and statement to show.
    // ClassGallery uses the same condition, and the two must agree for table and page to tell the
    // same story.
    bool failed = row.ran && (IsFailure(s.key) || s.key == Key::stopped);  // where it ended
    // What does not apply becomes an empty cell rather than being left out, which would shift the
    // later columns. A line of 0 counts as no line known.
    addRow({std::to_string(row.number), ShownName(row.file), RowMark(row), RowOutcome(row),
            failed && s.line > 0 ? std::to_string(s.line) : "", failed ? s.statement : "", row.ran ? s.hint : "",
            warningLines(row), row.ran ? std::to_string(s.steps) : "", row.picture});
  }
  return csv;
}

std::string ClassGallery(const std::vector<ClassRow>& rows) {
  data cards{data::type::list};
  std::size_t good = 0, badCount = 0, note = 0, notRun = 0;
  for (const ClassRow& row : rows) {
    const RunSummary& s = row.summary;
    std::string mark = RowMark(row);
    // Each comparison adds 0 or 1. RowMark returns exactly one of these four texts, so the four
    // counts add up to the number of rows.
    good += mark == "○";
    badCount += mark == "×";
    note += mark == "注意";
    notRun += mark == "未実行";
    bool failed = row.ran && (IsFailure(s.key) || s.key == Key::stopped);  // where it ended
    data card;
    card.set("number", std::to_string(row.number));
    card.set("file", ShownName(row.file));
    card.set("mark", mark);
    card.set("kind", kindOf(mark));
    card.set("outcome", RowOutcome(row));
    // The "has" values switch the template's sections on or off. The texts are set regardless, so
    // a line of "0" is stored but not shown.
    card.set("hasPicture", data(!row.shown.empty()));
    card.set("picture", row.shown);
    card.set("hasLine", data(failed && s.line > 0));
    card.set("line", std::to_string(s.line));
    card.set("hasStatement", data(failed && !s.statement.empty()));
    card.set("statement", s.statement);
    card.set("hasHint", data(row.ran && !s.hint.empty()));
    card.set("hint", s.hint);
    // The template repeats its warnings section for each item and shows nothing for an empty list.
    // Inside it, the item's "line" hides the card's "line" of the same name.
    data warnings{data::type::list};
    for (const Warning& w : row.summary.warnings) {
      data item;
      item.set("line", std::to_string(w.line));
      item.set("text", w.text);
      warnings << item;
    }
    card.set("warnings", warnings);
    card.set("ran", data(row.ran));
    card.set("steps", std::to_string(s.steps));
    cards << card;
  }
  data page;
  page.set("count", std::to_string(rows.size()));
  page.set("good", std::to_string(good));
  page.set("bad", std::to_string(badCount));
  page.set("note", std::to_string(note));
  page.set("notRun", std::to_string(notRun));
  // Drops the count of programs not run from the summary when it is zero.
  page.set("hasNotRun", data(notRun > 0));
  page.set("cards", cards);
  // The values above are set as raw text because rendering escapes them; escaping them earlier too
  // would show "&amp;" where a program has "&".
  mustache gallery{kGallery};
  return gallery.render(page);
}

}  // namespace pz
