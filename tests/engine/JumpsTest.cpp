// goto and if on whole programs: where a jump lands, what an if compares,
// and what a jump target that no item matches gives.
#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"

namespace pz {
namespace {

using test::Bench;

// Jumps: each program counts in n how often the marked statement ran.
TEST(Jumps, LandAfterTheFirstMatchingItem) {
  struct Case { const char* program; Key key; double n; } cases[] = {
      {":top\ndim n\nlet n = n + 1\nif n = 3 then :done\ngoto :top\n:done", Key::dimsamename, 1},
      {"dim n\n:top\nlet n = n + 1\nif n = 3 then :done\ngoto :top\n:done", Key::none, 3.00},
      {"dim n\ngoto :a\n:a\nlet n = 5\n:a\nlet n = n + 1", Key::none, 6.00},
      {"dim n\ngoto :Top\n:top", Key::nolabel, 0.00},
      {"dim n\nlet n = 2\ngoto :end\nlet n = 9\n:end", Key::none, 2.00},
      {"dim n\ngoto let n = 9\nlet n = 9\nlet n = n + 1", Key::none, 1.00},  // lands after a statement
      {"dim n\ngoto :a  b\n:a b\nlet n = 4", Key::none, 4.00},               // blanks shrink
      {"dim n\nlet n = 10\nif n = 10 :done\nlet n = 1\n\nlet n = n + 5", Key::none, 15.00},  // empty target
      {"dim n\nlet n = 10\nif n < 10 then :x\nlet n = 1\n:x", Key::none, 10.00},
      {"dim n\nlet n = 10\nif n >= 10 then :x\nlet n = 1\n:x", Key::none, 10.00},
      {"dim n\nlet n = 10\nif n = 9 then :x\nlet n = 1\n:x", Key::none, 1.00},
      {"dim n\nif 3 = 3 then :x\nlet n = 1\n:x", Key::none, 0.00},
      {"dim n\nif 3 = \t 3 then :x\nlet n = 1\n:x", Key::none, 0.00},  // a tab leaves two blanks
      {"dim n\nif 3 = \t 4 then :x\nlet n = 1\n:x", Key::none, 1.00},
      {"dim n\nif 3 \t = \t 3 then \t :x\nlet n = 1\n:x", Key::none, 0.00},  // tabs among the words
      {"dim n\nif 3 \t = \t 3 then :x\nlet n = 1\n:x", Key::none, 0.00},
      {"dim n\nif 3 = 4 then :x\nlet n = 1\n:x", Key::none, 1.00},
      {"dim n\nlet n = .1\nif n = 0.1 then :x\nlet n = 1\n:x", Key::none, 0.10},
      {"dim n\nif ++3 = 3 then :x\nlet n = 1\n:x", Key::none, 0.00},  // relative counts from 0
      {"dim n\nif --3 = -3 then :x\nlet n = 1\n:x", Key::none, 0.00},
      {"dim n\nif m = 3 then :x", Key::nodim, 0.00},
      {"dim n\nif n", Key::syntax, 0.00},
      {"dim n\nif n =", Key::syntax, 0.00},
      {"dim n\nif 1e999 = 1 then :x", Key::overflow, 0.00},
      {"dim n\nif 0 = 0 then :nowhere", Key::nolabel, 0.00},
  };
  for (const Case& c : cases) {
    Bench b;
    EXPECT_EQ(b.Run(c.program), c.key) << c.program;
    float n = -1;
    EXPECT_EQ(b.store.Hensu("n", n), Key::none) << c.program;
    EXPECT_EQ(n, float(c.n)) << c.program;
  }
}

TEST(Jumps, ABareGotoStartsAgainWithTheStateAsItIs) {
  Bench b;
  std::string path = b.folder.Write("p.txt", "point ++1 0\ngoto");
  ASSERT_EQ(b.interpreter.Start(path, "p.txt"), Key::none);
  for (int i = 0; i < 6; ++i) ASSERT_EQ(b.interpreter.Step(), Key::none);
  EXPECT_EQ(b.Field(Field::x), "3.00");
}

TEST(Jumps, ALabelAsTheLastItemEndsTheRun) {
  Bench b;
  EXPECT_EQ(b.Run("goto :last\nrun 1\n:last"), Key::none);
  EXPECT_EQ(b.interpreter.Steps(), 1);
}

}  // namespace
}  // namespace pz
