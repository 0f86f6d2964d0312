// The variable store file: its bytes, declarations, lookups and in-place changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "vars/Dim.h"
#include "vars/StoreFormat.h"
#include "vars/VariableStore.h"
#include "support/TestSupport.h"

namespace pz {
namespace {

using test::TempFolder;

using Store = test::Vars;  // an empty store

TEST(Store, RecordsAreNameAndNineCharacterValue) {
  Store s;
  EXPECT_EQ(Pz_dim(s.store, "x"), Key::none);
  EXPECT_EQ(Pz_dim(s.store, "y"), Key::none);
  EXPECT_EQ(s.Bytes(), "\"x\",\"000000.00\"\r\n\"y\",\"000000.00\"\r\n");
  Slot x, y;
  ASSERT_EQ(s.store.FindSlot("x", x), Key::none);
  ASSERT_EQ(s.store.FindSlot("y", y), Key::none);
  EXPECT_EQ(x.position, 5u);
  EXPECT_EQ(y.position, 22u);
  EXPECT_EQ(x.oldText, "000000.00");
}

TEST(Store, AChangeOverwritesItsSlotInPlace) {
  Store s;
  Pz_dim(s.store, "x");
  Pz_dim(s.store, "y");
  std::string before = s.Bytes();
  Slot x;
  ASSERT_EQ(s.store.FindSlot("x", x), Key::none);
  ASSERT_EQ(s.store.WriteSlot(x, "-15.5"), Key::none);
  std::string after = s.Bytes();
  EXPECT_EQ(after.size(), 34u);
  EXPECT_EQ(after.substr(0, 17), "\"x\",\"   -15.50\"\r\n");
  EXPECT_EQ(after.substr(17), before.substr(17));  // the record of y is untouched
}

// Every lookup reads the file: a value changed behind the store's back, or
// many values in turn, read as what the file says.
TEST(Store, LookupsReadWhatTheFileSaysNow) {
  Store s;
  Pz_dim(s.store, "x");
  Slot x;
  ASSERT_EQ(s.store.FindSlot("x", x), Key::none);
  for (double v : {5.0, -15.5, 999999.99, 0.25, 5.0, 7.0, 123.45}) {
    ASSERT_EQ(s.store.WriteSlot(x, v), Key::none);
    float read = 0;
    ASSERT_EQ(s.store.Hensu("x", read), Key::none);
    EXPECT_EQ(read, float(v)) << v;
  }
  s.folder.Write("PzTemp.txt", "\"x\",\"    -2.50\"\r\n");
  float read = 0;
  ASSERT_EQ(s.store.Hensu("x", read), Key::none);
  EXPECT_EQ(read, -2.5f);
  s.folder.Write("PzTemp.txt", "\"x\",\"   123.45\"\r\n");
  ASSERT_EQ(s.store.Hensu("x", read), Key::none);
  EXPECT_EQ(read, 123.45f);
}

// The record format has no way to quote a quote: a record whose name holds
// one (written by something else; dim refuses such names) is no record.
TEST(Store, ANameWithAQuoteIsNoRecord) {
  Store s;
  s.folder.Write("PzTemp.txt", "\"a\"b\",\"000000.00\"\r\n\"c\",\"     1.00\"\r\n");
  float value = 0;
  EXPECT_EQ(s.store.Hensu("a\"b", value), Key::fumei);
  EXPECT_EQ(s.store.Hensu("c", value), Key::none);
}

// FindRecord against a plain walk over the records, on stores of every size
// up to a few hundred records, with names that share beginnings, lengths and
// value texts, looked up wherever they stand and when they are missing.
TEST(StoreFormat, FindRecordFindsTheRecordOfTheName) {
  std::mt19937 random(99);
  const char* pieces[] = {"v", "n", "x1", "ab", "000000.00", "\xe5\xa4\x89", "vv", "1"};
  std::uniform_int_distribution<int> piece(0, 7), count(1, 3);
  for (int size = 0; size < 300; size += size < 40 ? 1 : 37) {
    std::string data;
    std::vector<std::string> names;
    for (int r = 0; r < size; ++r) {
      std::string name;
      for (int k = count(random); k > 0; --k) name += pieces[piece(random)];
      names.push_back(name);
      data += MakeRecord(name);
    }
    names.insert(names.end(), {"q", "vvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvvv", "000000.00"});
    for (const std::string& name : names) {
      std::size_t expected = std::string_view::npos;
      StoreRecord record;
      for (std::size_t pos = 0, at = 0; pos < data.size(); at = pos) {
        ASSERT_TRUE(ParseRecord(data, pos, record));
        if (record.name == name) {
          expected = at;
          break;
        }
      }
      EXPECT_EQ(FindRecord(data, name), expected) << size << ' ' << name;
      EXPECT_EQ(PlainFindRecord(data, name), expected) << size << ' ' << name;
    }
  }
}

TEST(Store, WriteSlotFitsNineCharactersOrChangesNothing) {
  struct Case { const char* value; Key key; const char* slot; } cases[] = {
      {"5", Key::none, "     5.00"},          {"-15.5", Key::none, "   -15.50"},
      {"999999.99", Key::none, "999999.99"},   {"-99999.99", Key::none, "-99999.99"},
      {"1000000", Key::overflow, nullptr},     {"-100000", Key::overflow, nullptr},
      {"999999.995", Key::overflow, nullptr},  {"1e999", Key::overflow, nullptr},
      {"-0.001", Key::none, "     0.00"},      {" .3333333", Key::none, "     0.33"},
      {"2.675", Key::none, "     2.68"},       {"1E+07", Key::overflow, nullptr},
  };
  for (const Case& c : cases) {
    Store s;
    Pz_dim(s.store, "x");
    std::string before = s.Bytes();
    Slot x;
    s.store.FindSlot("x", x);
    EXPECT_EQ(s.store.WriteSlot(x, c.value), c.key) << c.value;
    if (c.slot) EXPECT_EQ(s.Bytes(), std::string("\"x\",\"") + c.slot + "\"\r\n") << c.value;
    else EXPECT_EQ(s.Bytes(), before) << c.value;
  }
}

TEST(Store, LookupsMatchNamesNeverValues) {
  Store s;
  Pz_dim(s.store, "a");
  Pz_dim(s.store, "123456.00");
  Slot a;
  s.store.FindSlot("a", a);
  s.store.WriteSlot(a, "123456");
  // "a" now holds the text 123456.00, which is also the second variable's name.
  Slot named;
  ASSERT_EQ(s.store.FindSlot("123456.00", named), Key::none);
  EXPECT_EQ(named.position, 17u + 9 + 4);  // its own slot, after the first record
  ASSERT_EQ(s.store.WriteSlot(named, "7"), Key::none);
  float v = 0;
  s.store.Hensu("a", v);
  EXPECT_EQ(v, 123456);
  s.store.Hensu("123456.00", v);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(s.store.Hensu("", v), Key::nodim);
}

TEST(Store, SlotsBeyondTheSixteenBitRangeCanBeChanged) {
  Store s;
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(Pz_dim(s.store, "v" + std::to_string(i)), Key::none);
  Slot last;
  ASSERT_EQ(s.store.FindSlot("v2999", last), Key::none);
  EXPECT_GT(last.position, 32767u);
  EXPECT_EQ(s.store.WriteSlot(last, "42"), Key::none);
  float v = 0;
  EXPECT_EQ(s.store.Hensu("v2999", v), Key::none);
  EXPECT_EQ(v, 42);
}

TEST(Store, AMissingOrBrokenStoreIsFumei) {
  Store s;
  Pz_dim(s.store, "x");
  Slot x;
  s.store.FindSlot("x", x);
  s.store.Remove();
  s.store.Remove();  // a store that is missing is no failure to delete
  float v = 0;
  EXPECT_EQ(s.store.Hensu("x", v), Key::fumei);
  EXPECT_EQ(Pz_dim(s.store, "y"), Key::fumei);
  EXPECT_EQ(s.store.WriteSlot(x, "1"), Key::fumei);
  EXPECT_FALSE(std::filesystem::exists(s.store.Path()));  // a change never recreates it
  s.folder.Write("PzTemp.txt", "not a store\r\n");
  EXPECT_EQ(s.store.Hensu("x", v), Key::fumei);
  std::filesystem::remove(s.store.Path());
  std::filesystem::create_directory(s.store.Path());
  EXPECT_EQ(Pz_dim(s.store, "y"), Key::fumei);
  EXPECT_FALSE(s.store.Reset());
}

TEST(Store, ResetEmptiesIt) {
  Store s;
  Pz_dim(s.store, "x");
  EXPECT_TRUE(s.store.Reset());
  EXPECT_EQ(s.Bytes(), "");
  EXPECT_EQ(Pz_dim(s.store, "x"), Key::none);
}

TEST(StoreFormat, WellFormedStores) {
  EXPECT_TRUE(IsWellFormedStore(""));
  EXPECT_TRUE(IsWellFormedStore("\"x\",\"000000.00\"\r\n"));
  EXPECT_FALSE(IsWellFormedStore("\"x\",\"000000.00\"\r\n\"x\",\"     1.00\"\r\n"));  // a name twice
  EXPECT_FALSE(IsWellFormedStore("\"x\",\"00000.00\"\r\n"));                         // eight characters
  EXPECT_FALSE(IsWellFormedStore("\"x\",\"000000.00\"\n"));
  EXPECT_FALSE(IsWellFormedStore("\"x\",\"000000.00\"\r\n\""));
  EXPECT_FALSE(IsWellFormedStore("\"x\",\"0000\"0.00\"\r\n"));                        // a quote inside the value
  EXPECT_FALSE(IsWellFormedStore("\"x\",\"00000000\"\"\r\n"));
  EXPECT_TRUE(IsWellFormedStore("\"x\",\"-12345.67\"\r\n"));
}

}  // namespace
}  // namespace pz
