// Statements the language accepts but that a learner almost surely means
// otherwise, each as a program with the warnings it gets after its run
// (line, text, the program's bytes under the warning); the last rows are
// correct programs that get none. Read by the warnings' own test and by
// pz-run's.
#pragma once

#include <vector>

namespace pz::test {

struct ExpectedWarning {
  std::size_t line;
  const char* text;
  const char* marked;
};

struct WarningCase {
  const char* program;
  std::vector<ExpectedWarning> warnings;
};

inline const WarningCase kWarningCases[] = {
    {"dim n\nif n < 10 then :x\n:x\npen 1, run 10\n",
     {{2, "if は二つの値が等しいかどうかだけを比べます。「<」と書いても「=」と同じで、等しいときに飛びます。", "<"}}},
    {"dim n\nlet n = n + 1 * 2\npen 1, run n\n",
     {{2, "let が計算するのは「n + 1」までです。後ろの「* 2」は読まれません。計算は一つの文で一回です。", "* 2"}}},
    {"dim n\nlet n = n + 1 ' 一つ増やす\npen 1, run n\n",
     {{2, "注釈の「'」の前にコンマがありません。「let n = n + 1, ' 一つ増やす」と書きます。", "' 一つ増やす"}}},
    {"dim n\ncal n = n + 1 run 100\npen 1, run n\n",
     {{2, "文を区切るコンマがありません。「cal n = n + 1, run 100」と書きます。", "run 100"}}},
    {"dim n\nif n = 10 then goto :x\n:x\npen 1, run 10\n",
     {{2, "if の飛び先には命令ではなくラベルを書きます。「if n = 10 then :x」と書きます。", "goto :x"}}},
    {"dim n\nif n = 10 then run 100\npen 1, run 10\n",
     {{2, "if の飛び先には命令ではなくラベルを書きます。「run 100」は実行されず、「run 100」という項目が飛び先として探されます。",
       "run 100"}}},
    {"dim n\nif n = 10 :done\n:done\npen 1, run 10\n",
     {{2, "「then」がないので「:done」は飛び先になりません。「if n = 10 then :done」と書きます。", ":done"}}},
    {"pen 1, run 10\ngoto :Top\n:top\n", {{2, "飛び先「:Top」と同じ項目がありません。「goto :top」と書きます。", ":Top"}}},
    {"pen 1, run 10\ngoto top\n:top\n", {{2, "飛び先「top」と同じ項目がありません。「goto :top」と書きます。", "top"}}},
    {"pen 1, run 10\ngoto :tpo\n:top\n", {{2, "飛び先「:tpo」と同じ項目がありません。「goto :top」と書きます。", ":tpo"}}},
    {"pen 1, run 10\ngoto :exit\n:top\n", {{2, "飛び先「:exit」と同じ項目がありません。実行するとここで止まります。", ":exit"}}},
    {"pen 1, run 10\ngoto :a  b\n:a  b\n",
     {{2, "飛び先の続いた空白とタブは詰められて「:a b」が探されますが、それと同じ項目はありません。実行するとここで止まります。",
       ":a  b"},
      {3, "このラベルには続いた空白かタブがあります。飛び先はそれを詰めて探されるので、ここへは飛べません。", ":a  b"}}},
    {"pen 1\ngoto :start\n:start\nrun 10\n:start\n",
     {{5, "ラベル「:start」は 3 行目にもあります。飛ぶときは最初の「:start」の後ろへ飛びます。", ":start"}}},
    {"dim a b\npen 1, run 10\n",
     {{1, "dim は「a b」を空白ごと一つの変数の名前にします。let や cal はこの名前に代入できません。一つずつ定義するなら「dim a, dim b」と書きます。",
       "a b"}}},
    {"dim a ' 長さ\npen 1, run 10\n", {{1, "注釈の「'」の前にコンマがありません。「dim a, ' 長さ」と書きます。", "' 長さ"}}},
    {"rot 90\n' 右へ\nrun 0, run 100\nrun 50\n",
     {{3, "線が一本も描かれませんでした。最初の run の前に「pen 1」を書きます。", "run 100"}}},
    // Correct programs, and slips that are no slips here.
    {"dim n\nif n == 10 then :x\nif n = 10 then :x\nif n ＝ 10 then :x\n:x\npen 1, run 10\n", {}},
    {"dim スピード\nlet スピード = 10\nlet スピード = スピード - 1\npen 1, run スピード\n", {}},
    {"pen 1, run 10\nend ' おわり\n", {}},
    {"dim n\nlet n = n + 1, ' 一つ増やす\npen 1, run n\n", {}},
    {"pen 0, run 100\npen 1, run 0\n", {}},
    {"run 100\nrot\n", {}},  // the run failed: nothing is said of its drawing
};

}  // namespace pz::test
