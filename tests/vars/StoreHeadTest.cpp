// The head of the store: its first records, read as the store reads itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "vars/Dim.h"
#include "vars/StoreFormat.h"
#include "vars/VariableStore.h"
#include "support/TestSupport.h"

namespace pz {
namespace {

using Store = test::Vars;

std::string record(const std::string& name, const std::string& value) {
  return "\"" + name + "\",\"" + value + "\"\r\n";
}

std::vector<std::string> namesOf(const StoreHead& head) {
  std::vector<std::string> names;
  for (const StoreRecord& r : head.Records()) names.emplace_back(r.name);
  return names;
}

// Every record of the head is the one the store's own lookup finds: its
// name, its value's nine characters and its slot's place. Only as many as
// asked for; More() when bytes follow them. Reading the head leaves the
// store's own reading as it was.
TEST(StoreHead, IsWhatTheStoresOwnLookupsRead) {
  Store s{{"a", "1"}, {"長さ", "-0.5"}, {"b", "250"}};
  const std::vector<std::string> all = {"a", "長さ", "b"};
  for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(4),
                            VariableStore::kAllRecords}) {
    SCOPED_TRACE(count);
    std::uint64_t read = s.store.BytesRead();
    StoreHead head = s.store.ReadHead(count);
    EXPECT_EQ(s.store.BytesRead(), read);
    std::size_t shown = std::min(count, all.size());
    EXPECT_EQ(namesOf(head), std::vector<std::string>(all.begin(), all.begin() + long(shown)));
    EXPECT_EQ(head.More(), count < all.size());
    for (const StoreRecord& r : head.Records()) {
      Slot slot;
      ASSERT_EQ(s.store.FindSlot(std::string(r.name), slot), Key::none);
      EXPECT_EQ(r.value, slot.oldText);
      EXPECT_EQ(r.slot, slot.position);
    }
  }
  StoreHead moved = s.store.ReadHead(2);
  StoreHead taken = std::move(moved);
  EXPECT_EQ(namesOf(taken), (std::vector<std::string>{"a", "長さ"}));
}

// Records end at the first that is not one, a record cut short included;
// a record far longer than the first piece read is read whole.
TEST(StoreHead, EndsAtTheFirstRecordThatIsNone) {
  const std::string longName(400'000, 'k');
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t count;
    std::vector<std::string> names;
    bool more;
  } cases[] = {
      {"empty", "", 5, {}, false},
      {"cut short", record("a", "000001.00") + "\"b\",\"0000", 5, {"a"}, false},
      {"cut short after the count", record("a", "000001.00") + "\"b\",\"0000", 1, {"a"}, true},
      {"no line end", record("a", "000001.00").substr(0, 15), 5, {}, false},
      {"junk between", record("a", "000001.00") + "junk\r\n" + record("b", "000000.00"), 5, {"a"}, false},
      {"a long name", record(longName, "000000.00") + record("c", "000000.00"), 2, {longName, "c"}, false},
      {"a long name, one asked for", record(longName, "000000.00") + record("c", "000000.00"), 1, {longName}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store s;
    s.folder.Write("PzTemp.txt", c.bytes);
    StoreHead head = s.store.ReadHead(c.count);
    EXPECT_EQ(namesOf(head), c.names);
    EXPECT_EQ(head.More(), c.more);
    std::vector<StoreRecord> parsed;
    ParseRecords(c.bytes, c.count, parsed);
    EXPECT_EQ(parsed.size(), head.Records().size());
  }
}

// What the store would refuse to read is no head: nothing there, a link, a
// file with two names, a FIFO (never waited on) or a folder.
TEST(StoreHead, NoneWhereTheStoreCannotBeRead) {
  struct Case {
    const char* name;
    void (*plant)(const std::string& path, const std::string& other);
  } cases[] = {
      {"missing", [](const std::string&, const std::string&) {}},
      {"a link", [](const std::string& path, const std::string& other) { std::filesystem::create_symlink(other, path); }},
      {"two names", [](const std::string& path, const std::string& other) { std::filesystem::create_hard_link(other, path); }},
      {"a FIFO", [](const std::string& path, const std::string&) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"a folder", [](const std::string& path, const std::string&) { std::filesystem::create_directory(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store s;
    s.folder.Write("other.txt", record("x", "000000.00"));
    std::filesystem::remove(s.store.Path());
    c.plant(s.store.Path(), s.folder.Path() + "/other.txt");
    StoreHead head = s.store.ReadHead(VariableStore::kAllRecords);
    EXPECT_TRUE(head.Records().empty());
    EXPECT_FALSE(head.More());
  }
}

}  // namespace
}  // namespace pz
