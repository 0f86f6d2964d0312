// The dispatcher: keyword table, state fields read before and written after
// every statement.
#include <gtest/gtest.h>

#include "base/Keywords.h"
#include "engine/Dispatch.h"
#include "support/TestSupport.h"

namespace pz {
namespace {

using test::Bench;

TEST(SelCom, KeywordsAreExactAndLowerCase) {
  struct Case { const char* statement; Key key; } cases[] = {
      {"end", Key::end},     {"end now", Key::end},  {"", Key::none},       {"End", Key::nocom},
      {"RUN 10", Key::nocom}, {"then", Key::nocom},  {"Run 10", Key::nocom}, {"x = 5", Key::nocom},
      {"goto", Key::none},   {"let", Key::syntax},   {"cal x", Key::syntax},
  };
  for (const Case& c : cases) {
    Bench b;
    EXPECT_EQ(b.Single(c.statement), c.key) << c.statement;
  }
}

// Row by row of the reserved words: a command word has a handler and a
// joining word none, and no reserved word can be declared.
TEST(SelCom, EveryReservedWordAsItsRowSays) {
  for (const ReservedWord& row : kReservedWords) {
    SCOPED_TRACE(std::string(row.word));
    EXPECT_EQ(FindCommand(row.word).handler != nullptr, row.kind == WordKind::command);
    Bench b;
    if (row.kind == WordKind::joining) {
      EXPECT_EQ(b.Single(std::string(row.word) + " 1"), Key::nocom);
    }
    EXPECT_EQ(b.Single("dim " + std::string(row.word)), Key::dimsamemeirei);
  }
}

// Row by row of the panel's fields: each starts with its text, a run starts
// each state field at it and leaves the display, and a statement reads and
// writes each state field as itself, never as another.
TEST(SelCom, EveryFieldAsItsRowSays) {
  Bench b;
  for (const FieldRow& f : kFields) {
    EXPECT_EQ(TextPanel().Text(f.field), f.start) << f.name;
    b.panel.SetText(f.field, "12.5");
  }
  EXPECT_EQ(b.Run(""), Key::none);
  for (const FieldRow& f : kFields) EXPECT_EQ(b.Field(f.field), f.state ? f.start : "12.5") << f.name;
  for (const FieldRow& f : kFields) {
    if (!f.state) continue;
    SCOPED_TRACE(std::string(f.name));
    Bench one;
    one.Single("");
    one.panel.SetText(f.field, "7");
    one.Single("");
    for (const FieldRow& g : kFields) {
      if (!g.state) continue;
      bool pen = g.field == Field::pen;
      std::string expected = g.field == f.field ? (pen ? " 7" : "7.00") : (pen ? " 0" : "0.00");
      EXPECT_EQ(one.Field(g.field), expected) << g.name;
    }
  }
}

TEST(SelCom, RewritesTheFieldsAfterEveryStatement) {
  Bench b;
  b.panel.SetText(Field::x, "abc");
  b.panel.SetText(Field::y, "  -3");
  b.panel.SetText(Field::r, "1234.5");
  b.panel.SetText(Field::pen, "0");
  b.Single("");
  EXPECT_EQ(b.Field(Field::x), "0.00");  // no number reads as 0
  EXPECT_EQ(b.Field(Field::y), "-3.00");
  EXPECT_EQ(b.Field(Field::r), "1234.50");
  EXPECT_EQ(b.Field(Field::pen), " 0");
}

TEST(SelCom, ReadsThePenRoundedHalfToEven) {
  struct Case { const char* field; const char* written; } cases[] = {
      {"1.5", " 2"}, {"2.5", " 2"}, {"0.5", " 0"}, {"1", " 1"}, {"-1", "-1"}, {"-0.5", " 0"},
      {"2.50000001", " 3"},  // rounded from the field's own number, not a single
  };
  for (const Case& c : cases) {
    Bench b;
    b.panel.SetText(Field::pen, c.field);
    b.Single("end");
    EXPECT_EQ(b.Field(Field::pen), c.written) << c.field;
  }
}

TEST(SelCom, CarriesTwoDecimalsFromOneStatementToTheNext) {
  Bench b;
  b.panel.SetText(Field::r, "45");
  b.Single("run 1");
  EXPECT_EQ(b.Field(Field::x), "0.71");  // 0.7071068 rounded in the field
  b.Single("point ++0 ++0");
  EXPECT_EQ(b.Field(Field::x), "0.71");
}

TEST(SelCom, AFieldBeyondItsTypeIsAnOverflowAndStaysAsItIs) {
  for (const char* field : {"1e39", "1e400"}) {
    Bench b;
    b.panel.SetText(Field::x, field);
    EXPECT_EQ(b.Single("run 10"), Key::overflow);
    EXPECT_EQ(b.Field(Field::x), field);
  }
  Bench b;
  b.panel.SetText(Field::pen, "40000");
  EXPECT_EQ(b.Single("pen 1"), Key::overflow);
}

// The dispatcher remembers what it wrote; a field the host changes in
// between is read again, whichever field it is and however often.
TEST(SelCom, FieldsChangedBetweenStatementsAreReadAgain) {
  Bench b;
  b.panel.SetText(Field::r, "90");
  b.Single("run 10");
  EXPECT_EQ(b.Field(Field::x), "10.00");
  b.panel.SetText(Field::x, "10");  // the same value in another text
  b.Single("");
  EXPECT_EQ(b.Field(Field::x), "10.00");
  b.panel.SetText(Field::x, "5");
  b.Single("");
  EXPECT_EQ(b.Field(Field::x), "5.00");
  b.panel.SetText(Field::pen, "1");
  b.Single("run 1");
  EXPECT_EQ(b.Field(Field::x), "6.00");
  ASSERT_EQ(b.surface.Lines().size(), 1u);
  b.panel.SetText(Field::r, "1e39");
  EXPECT_EQ(b.Single("run 1"), Key::overflow);
  b.panel.SetText(Field::r, "0");
  EXPECT_EQ(b.Single("run 1"), Key::none);
  EXPECT_EQ(b.Field(Field::y), "1.00");
}

TEST(SelCom, AFailingStatementWritesBackTheStartingValues) {
  Bench b;
  b.panel.SetText(Field::x, "12.345");
  b.panel.SetText(Field::pen, "1");
  EXPECT_EQ(b.Single("point 5 nosuch"), Key::nodim);
  EXPECT_EQ(b.Field(Field::x), "12.35");
  EXPECT_EQ(b.Field(Field::pen), " 1");
  EXPECT_TRUE(b.surface.Lines().empty());
}
}  // namespace
}  // namespace pz
