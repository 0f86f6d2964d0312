// The field memo against the plain reading and writing of the state fields:
// statement after statement, with the host changing fields in between, both
// give the same keys and the same four texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/Divide.h"
#include "engine/Dispatch.h"
#include "engine/FieldMemo.h"
#include "support/TestSupport.h"

namespace pz {
namespace {

// A panel, store and surface run through one of the two dispatchers.
struct Side {
  test::TempFolder folder;
  VariableStore store{folder.Path()};
  TextPanel panel;
  RecordingSurface surface;
  Machine machine{.turtle = {}, .store = store, .surface = surface, .program = nullptr, .headings = {}, .statement = {}, .line = 0, .drawing = {}};
  FieldMemo memo;
  bool fast;
  explicit Side(bool fastPath) : fast(fastPath) {
    store.Create();
    store.Append("v");
  }
  Key Run(const std::string& statement) {
    std::string command, argument;
    Divide(statement, command, argument);
    Command c = FindCommand(command);
    return fast ? SelCom(panel, memo, machine, c, argument) : SelCom(panel, machine, c, argument);
  }
};

// Runs the steps on both sides: «@x=TEXT» is the host setting field x (or y,
// r, pen) to TEXT, anything else a statement.
void expectSameFields(const std::vector<std::string>& steps) {
  Side fast(true), plain(false);
  const Field fields[] = {Field::x, Field::y, Field::r, Field::pen};
  const char* names[] = {"x", "y", "r", "pen"};
  for (const std::string& step : steps) {
    if (step.rfind("@", 0) == 0) {
      std::size_t eq = step.find('=');
      for (int i = 0; i < 4; ++i)
        if (step.substr(1, eq - 1) == names[i]) {
          fast.panel.SetText(fields[i], step.substr(eq + 1));
          plain.panel.SetText(fields[i], step.substr(eq + 1));
        }
      continue;
    }
    ASSERT_EQ(fast.Run(step), plain.Run(step)) << step;
    for (Field f : fields) ASSERT_EQ(fast.panel.Text(f), plain.panel.Text(f)) << step;
  }
  EXPECT_EQ(fast.surface.Lines(), plain.surface.Lines());
}

TEST(FieldMemo, WritesWhatThePlainFieldsWrite) {
  const std::vector<std::vector<std::string>> cases = {
      {"rot 91", "pen 1", "run 100", "run 100", "point ++0 ++0", "rot ++0.005", "run 0.004", "end"},
      // Around 1e5, where a value that reads back from its text still writes
      // as that text, and beyond it, where seven digits are too few.
      {"point 99999.99 -99999.99", "point ++0 ++0", "run 0", "point 99999.994 -99999.996", "point ++0.001 ++0",
       "point 100000 0", "point ++0.01 ++0", "point 131071.99 0", "point ++0 ++0", "point 1e7 1e6",
       "point ++0.5 ++0", "point 0.005 -0.005", "point ++0 ++0"},
      // The host changes fields between statements.
      {"@x=10", "", "@x=10.001", "rot 45", "run 1", "@pen=2.5", "pen ++0", "@r=1e39", "run 1", "@r=359.999",
       "rot ++0", "@y=abc", "run 1", "@x=-0", "", "@pen=1", "@pen=1", "run 2"},
      // Failures and overflows keep the fields as they were.
      {"point 3e38 0", "run 1e38", "pen 32767", "pen ++1", "point nosuch 0", "let v = 5", "point v v",
       "rot v", "run v", "pen v"},
  };
  for (const auto& steps : cases) expectSameFields(steps);
}

TEST(FieldMemo, RandomStatementsAndEdits) {
  std::mt19937 random(8);
  const char* numbers[] = {"0", "1", "-1", "0.005", "0.004", "2.675", "45", "90", "91", "359.5", "360", "99999.99",
                           "100000", "123456.78", "1e7", "-0.01", "++0", "++0.001", "--0.5", "++91", "v"};
  const char* words[] = {"point", "rot", "run", "pen", "", "@x=", "@y=", "@r=", "@pen="};
  auto pick = [&](auto& list) { return std::string(list[random() % std::size(list)]); };
  for (int n = 0; n < 200; ++n) {
    std::vector<std::string> steps;
    for (int i = 0; i < 40; ++i) {
      std::string word = pick(words);
      if (word.rfind("@", 0) == 0) steps.push_back(word + pick(numbers));
      else if (word == "point") steps.push_back("point " + pick(numbers) + " " + pick(numbers));
      else steps.push_back(word + " " + pick(numbers));
    }
    expectSameFields(steps);
  }
}

}  // namespace
}  // namespace pz
