// The slips a Japanese input method makes easily, each as a program, the key
// its run ends with, the hint for it and the text the hint marks; the last
// rows get no hint. Read by the hint's own test and by pz-run's.
#pragma once

namespace pz::test {

struct SlipCase {
  const char* program;
  const char* key;
  const char* hint;    // "" for none
  const char* marked;  // the statement's bytes under the first mark; "" for none
};

inline constexpr SlipCase kSlipCases[] = {
    {"run　100\n", "nocom", "ヒント: 全角の空白が入っています。半角の空白にします。", "　"},
    {"pen 1\npoint 100　200\n", "nodim", "ヒント: 全角の空白が入っています。半角の空白にします。", "　"},
    {"run １００\n", "nodim", "ヒント: 「１００」は全角の数字です。半角で「100」と書きます。", "１００"},
    {"rot ９０\n", "nodim", "ヒント: 「９０」は全角の数字です。半角で「90」と書きます。", "９０"},
    {"ｒｕｎ 100\n", "nocom", "ヒント: 「ｒｕｎ」は全角の文字です。半角で「run」と書きます。", "ｒｕｎ"},
    {"Ｐｅｎ 1\n", "nocom", "ヒント: 「Ｐｅｎ」は全角の文字です。半角で「pen」と書きます。", "Ｐｅｎ"},
    {"dim a\nlet a ＝ 1\n", "syntax", "ヒント: 「＝」は全角の記号です。半角で「=」と書きます。", "＝"},
    {"goto ：top\n:top\n", "nolabel", "ヒント: 「：」は全角の記号です。半角で「:」と書きます。", "："},
    {"Pen 1\n", "nocom", "ヒント: 命令は小文字で書きます。「Pen」ではなく「pen」です。", "Pen"},
    {"RUN 10\n", "nocom", "ヒント: 命令は小文字で書きます。「RUN」ではなく「run」です。", "RUN"},
    {"run 100 ' 前へ\n", "nodim",
     "ヒント: 注釈の「'」の前にコンマがありません。「run 100, ' 前へ」のように、コンマで区切ります。", "'"},
    {"dim a\nlet a = 1 ' 一にする\n", "syntax",
     "ヒント: 注釈の「'」の前にコンマがありません。「let a = 1, ' 一にする」のように、コンマで区切ります。", "'"},
    {"dim Count\nrun count\n", "nodim",
     "ヒント: 変数「count」は定義されていません。定義されているのは「Count」です（大文字と小文字、全角と半角は別の文字です）。",
     "count"},
    {"dim kyori\nlet kyori = 5\nrun ｋｙｏｒｉ\n", "nodim",
     "ヒント: 変数「ｋｙｏｒｉ」は定義されていません。定義されているのは「kyori」です（大文字と小文字、全角と半角は別の文字です）。",
     "ｋｙｏｒｉ"},
    {"dim 角Ａ\ndim b\nlet b = 角a + 1\n", "nodim",
     "ヒント: 変数「角a」は定義されていません。定義されているのは「角Ａ」です（大文字と小文字、全角と半角は別の文字です）。",
     "角a"},
    // No slip in the statement, or a key no slip causes: no hint.
    {"run q\n", "nodim", "", ""},
    {"jump 10\n", "nocom", "", ""},
    {"dim ａ\nlet ａ = 1 / 0\n", "zerodiv", "", ""},
    {"dim 距離\nlet 距離 = 10\nrun 距離\n", "", "", ""},
    {"end ' 終わり\n", "end", "", ""},
};

}  // namespace pz::test
