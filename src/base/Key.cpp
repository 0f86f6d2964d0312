#include "base/Key.h"

namespace pz {
namespace {

constexpr std::string_view kWhere = "エラーが発生した命令は、命令表示部に表示されています。";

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
  return "";
}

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

}  // namespace pz
