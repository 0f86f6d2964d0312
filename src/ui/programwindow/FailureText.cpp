#include "ui/programwindow/FailureText.h"

namespace pz {
namespace {

struct ShortText {
  std::string_view key;
  const char* text;
};

// Every key of failure with its short text. Keys are named, not listed as
// values, so that the table also covers keys that only some hosts meet.
constexpr ShortText kTexts[] = {
    {"nocom", "未定義の命令です（let・cal は省略できません）"},
    {"nodim", "変数が定義されていません"},
    {"syntax", "文法が正しくありません"},
    {"dimsamename", "同じ名前の変数を２度宣言しています"},
    {"dimsamemeirei", "命令と同じ名前の変数は宣言できません"},
    {"dimbadname", "変数名に「\"」は使えません"},
    {"fumei", "変数ファイルが使えません"},
    {"zerodiv", "0 で割ろうとしました"},
    {"overflow", "数値が扱える範囲を超えました"},
    {"nolabel", "飛び先のラベルが見つかりません"},
    {"nofile", "プログラムファイルを開けませんでした"},
    {"nomem", "メモリが足りません"},
};

}  // namespace

QString ShortFailureText(std::string_view keyName) {
  for (const ShortText& t : kTexts)
    if (t.key == keyName) return QString::fromUtf8(t.text);
  return {};
}

QString FailureStatus(Key key, std::size_t line) {
  QString text = ShortFailureText(KeyName(key));
  if (text.isEmpty() || line == 0) return text;
  return QString::fromUtf8("%1 行目: %2").arg(line).arg(text);
}

}  // namespace pz
