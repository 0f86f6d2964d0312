/*
 * Turns a result key into the texts shown for it: its name, the long message, a one-line text in
 * two languages and a status line. The switches have no default label, which lets the compiler
 * point out a key without a case; adding a default would silence that. Nothing here keeps state,
 * so each result depends on the arguments alone. FailureStatus is built on the short texts, so
 * rewording one in japaneseShortText changes the status line too, while the long messages are
 * worded separately.
 */
#include "base/Key.h"

namespace pz {
namespace {

// Shared last line of the messages that send the user to the statement on display; nofile ends
// with the file name instead.
constexpr std::string_view kWhere = "エラーが発生した命令は、命令表示部に表示されています。";

// Puts a carriage return before a part only when `out` already holds text, so none leads. An empty
// last part still gets one: nofile with no program name ends in a carriage return.
std::string lines(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) {
    if (!out.empty()) out.push_back('\r');
    out.append(part);
  }
  return out;
}

}  // namespace

std::string_view KeyName(Key key) {
  switch (key) {
    case Key::none: return "";
    case Key::end: return "end";
    case Key::stopped: return "stopped";
    case Key::nocom: return "nocom";
    case Key::nodim: return "nodim";
    case Key::syntax: return "syntax";
    case Key::dimsamename: return "dimsamename";
    case Key::dimsamemeirei: return "dimsamemeirei";
    case Key::dimbadname: return "dimbadname";
    case Key::fumei: return "fumei";
    case Key::zerodiv: return "zerodiv";
    case Key::overflow: return "overflow";
    case Key::nolabel: return "nolabel";
    case Key::nofile: return "nofile";
    case Key::nomem: return "nomem";
  }
  // Reached only by a value outside the enumeration, such as one made by a cast.
  return "";
}

// Only nofile reads `programName`; its characters are copied into the result, so the view need not
// outlive the call.
std::string KeyMessage(Key key, std::string_view programName) {
  switch (key) {
    case Key::none:
    case Key::end:
    case Key::stopped: return "";
    case Key::nocom: return "未定義命令もしくはlet,cal命令の省略されています";
    case Key::nodim:
      return lines({"変数の使用時にでエラーが発生しました。次の原因が考えられます。",
                    "  使用している変数が dim命令で定義されていない",
                    "  コンマ（命令を区切るために必要）がないため、新たな変数と認識した",
                    "      （コンマは注釈文を表す 'にも必要です）", kWhere});
    case Key::syntax: return "文法エラー";
    case Key::dimsamename: return "dim命令で同じ変数を２度以上宣言しました。";
    case Key::dimsamemeirei: return "dim命令で予約命令と同じ名前の変数を宣言しました。";
    case Key::dimbadname: return "dim命令で変数名に使えない文字（\"）を使用しました。";
    case Key::fumei: return lines({"予期せぬエラーが発生しました。", kWhere});
    case Key::zerodiv: return lines({"0で割ることはできません。", kWhere});
    case Key::overflow:
      return lines({"数値が扱える範囲を超えました。", "（変数に記憶できる値は -99999.99 ～ 999999.99 です）", kWhere});
    case Key::nolabel: return lines({"飛び先のラベルが見つかりません。", kWhere});
    case Key::nofile: return lines({"プログラムファイルを開けませんでした。", programName});
    case Key::nomem: return lines({"メモリが足りません。", kWhere});
  }
  return "";
}

namespace {

std::string_view japaneseShortText(Key key) {
  switch (key) {
    case Key::none: return "最後まで実行しました";
    case Key::end: return "end 命令で終わりました";
    case Key::stopped: return "実行を止めました";
    case Key::nocom: return "未定義の命令です（let・cal は省略できません）";
    case Key::nodim: return "変数が定義されていません";
    case Key::syntax: return "文法が正しくありません";
    case Key::dimsamename: return "同じ名前の変数を２度宣言しています";
    case Key::dimsamemeirei: return "命令と同じ名前の変数は宣言できません";
    case Key::dimbadname: return "変数名に「\"」は使えません";
    case Key::fumei: return "変数ファイルが使えません";
    case Key::zerodiv: return "0 で割ろうとしました";
    case Key::overflow: return "数値が扱える範囲を超えました";
    case Key::nolabel: return "飛び先のラベルが見つかりません";
    case Key::nofile: return "プログラムファイルを開けませんでした";
    case Key::nomem: return "メモリが足りません";
  }
  return "";
}

std::string_view englishShortText(Key key) {
  switch (key) {
    case Key::none: return "ran to the end of the program";
    case Key::end: return "ended at an end statement";
    case Key::stopped: return "the run was stopped";
    case Key::nocom: return "unknown command (let and cal cannot be left out)";
    case Key::nodim: return "the variable is not declared";
    case Key::syntax: return "the statement does not fit its grammar";
    case Key::dimsamename: return "the same variable is declared twice";
    case Key::dimsamemeirei: return "a variable cannot have the name of a command";
    case Key::dimbadname: return "a variable name cannot contain \"";
    case Key::fumei: return "the variable file cannot be used";
    case Key::zerodiv: return "division by zero";
    case Key::overflow: return "the number is out of range";
    case Key::nolabel: return "the jump target label is not found";
    case Key::nofile: return "the program file cannot be opened";
    case Key::nomem: return "out of memory";
  }
  return "";
}

}  // namespace

// Both tables return views of string literals, so the result stays valid for the whole run.
std::string_view KeyShortText(Key key, Language language) {
  switch (language) {
    case Language::japanese: return japaneseShortText(key);
    case Language::english: return englishShortText(key);
  }
  return "";
}

std::string FailureStatus(Key key, std::size_t line) {
  // Tested first because the quiet keys have short texts too, which would otherwise appear as
  // failures.
  if (!IsFailure(key)) return "";
  std::string_view text = KeyShortText(key, Language::japanese);
  if (line == 0) return std::string(text);
  return std::to_string(line) + " 行目: " + std::string(text);
}

}  // namespace pz
