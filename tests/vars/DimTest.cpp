// dim: the declarations it refuses, and the names it takes.
#include <gtest/gtest.h>

#include "vars/Dim.h"
#include "vars/StoreFormat.h"
#include "vars/VariableStore.h"
#include "support/TestSupport.h"

namespace pz {
namespace {

using Store = test::Vars;  // an empty store

TEST(Dim, RefusesAndLeavesTheStoreAsItWas) {
  struct Case { const char* name; Key key; } cases[] = {
      {"", Key::dimsamename},        {"x", Key::dimsamename},   {"then", Key::dimsamemeirei},
      {"run", Key::dimsamemeirei},   {"000000.00", Key::dimsamename},  // equals a value item
      {"a\"b", Key::dimbadname},
  };
  for (const Case& c : cases) {
    Store s;
    Pz_dim(s.store, "x");
    std::string before = s.Bytes();
    EXPECT_EQ(Pz_dim(s.store, c.name), c.key) << c.name;
    EXPECT_EQ(s.Bytes(), before) << c.name;
  }
  Store empty;
  EXPECT_EQ(Pz_dim(empty.store, ""), Key::dimsamename);  // also on an empty store
  EXPECT_EQ(empty.Bytes(), "");
}

TEST(Dim, NamesAreAnyTextComparedExactly) {
  Store s;
  for (const char* name : {"Let", "DIM", "a b", "++", "長さ", "x "}) EXPECT_EQ(Pz_dim(s.store, name), Key::none) << name;
  float v = -1;
  EXPECT_EQ(s.store.Hensu("a b", v), Key::none);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(s.store.Hensu("let", v), Key::nodim);
  EXPECT_EQ(s.store.Hensu("x", v), Key::nodim);  // "x " is another name
  EXPECT_TRUE(IsWellFormedStore(s.Bytes()));
  EXPECT_EQ(s.Bytes().size(), 3 + 3 + 3 + 2 + 6 + 2 + 6u * 16);  // lengths count UTF-8 bytes
}

}  // namespace
}  // namespace pz
