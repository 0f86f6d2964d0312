// The variable list: the store's records as the file holds them, read again
// whenever the file changed, at most about 60 times a second.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <fstream>

#include "ui/UiSupport.h"
#include "ui/programwindow/VariableList.h"
#include "vars/VariableStore.h"

namespace pz::test {
namespace {

// The rows the list shows, as "name=value".
std::vector<QString> rowsOf(const VariableList& list) {
  std::vector<QString> rows;
  const QAbstractItemModel* model = list.Table().model();
  for (int r = 0; r < model->rowCount(); ++r)
    rows.push_back(model->index(r, 0).data().toString() + "=" + model->index(r, 1).data().toString());
  return rows;
}

void writeStore(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string record(const std::string& name, const std::string& value) {
  return "\"" + name + "\",\"" + value + "\"\r\n";
}

// The slots' texts, row by row.
std::vector<QString> slotsOf(const VariableList& list) {
  std::vector<QString> stored;
  const QAbstractItemModel* model = list.Table().model();
  for (int r = 0; r < model->rowCount(); ++r) stored.push_back(model->index(r, 1).data(Qt::ToolTipRole).toString());
  return stored;
}

// After a run's declarations and changes the list shows each variable once,
// in the order of declaration, with its value written as the fields write
// a number and the slot as stored in the row's tooltip.
TEST(VariableList, ShowsTheStoreAfterDimsAndLets) {
  TestWindow w;
  VariableList list;
  w.RunToEnd(w.Program("p.txt", "dim a\ndim 長さ, dim b\nlet a = 250\nlet b = a * 2, let 長さ = --0.5\n"));
  list.Refresh(w.Form().Session().Store());
  std::vector<QString> expected{"a=250.00", QString::fromUtf8("長さ=-0.50"), "b=500.00"};
  EXPECT_EQ(rowsOf(list), expected);
  EXPECT_EQ(slotsOf(list), (std::vector<QString>{"   250.00", "    -0.50", "   500.00"}));
  EXPECT_EQ(list.Table().model()->index(1, 0).data(Qt::ToolTipRole).toString(), "    -0.50");
  EXPECT_FALSE(list.Note().isVisibleTo(&list));
  w.RunToEnd(w.Program("q.txt", "dim z\n"));
  list.Refresh(w.Form().Session().Store());
  EXPECT_TRUE(WaitFor([&] { return rowsOf(list) == std::vector<QString>{"z=0.00"}; }));
}

// A change of one value leaves the file's size as it was; it is read all the
// same, also when it comes within the file time's grain of the last reading.
TEST(VariableList, ReadsAChangeOfTheSameSize) {
  TempFolder folder;
  VariableStore store(folder.Path());
  std::string path = store.Path();
  VariableList list;
  const std::pair<const char*, const char*> values[] = {
      {"000000.00", "0.00"}, {"   -15.50", "-15.50"}, {"     2.00", "2.00"}, {"999999.99", "1000000.00"},
      {"-00000.01", "-0.01"}, {"  1E+39  ", "  1E+39  "}};
  for (auto [slot, shown] : values) {
    writeStore(path, record("n", slot));
    QTest::qWait(VariableList::kReadingMilliseconds + 2);
    list.Refresh(store);
    EXPECT_EQ(rowsOf(list), std::vector<QString>{QString("n=") + shown}) << slot;
    EXPECT_EQ(slotsOf(list), std::vector<QString>{slot});
  }
}

// A file that has not changed is not read again once it has settled; a
// refresh too soon after a reading is made when its time comes, so the last
// change is shown.
TEST(VariableList, ReadsOnlyWhatChangedAndAtMostSixtyTimesASecond) {
  TempFolder folder;
  VariableStore store(folder.Path());
  std::string path = store.Path();
  writeStore(path, record("n", "000000.00"));
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::seconds(5));
  VariableList list;
  list.Refresh(store);
  QTest::qWait(VariableList::kReadingMilliseconds + 60);
  list.Refresh(store);
  long readings = list.Readings();
  QTest::qWait(VariableList::kReadingMilliseconds + 2);
  list.Refresh(store);
  EXPECT_EQ(list.Readings(), readings);
  for (int i = 0; i < 50; ++i) {
    writeStore(path, record("n", "     " + std::to_string(i % 10) + ".00"));
    list.Refresh(store);
  }
  EXPECT_LE(list.Readings(), readings + 2);
  EXPECT_TRUE(WaitFor([&] { return rowsOf(list) == std::vector<QString>{"n=9.00"}; }));
}

// Beyond the shown records a note says that there are more; a store that is
// missing, a link, a file with two names or malformed shows what it can and
// nothing more.
TEST(VariableList, ShowsTheFirstRecordsOfALargeOrBadStore) {
  TempFolder folder;
  VariableStore store(folder.Path());
  std::string path = store.Path();
  std::string many;
  for (int i = 0; i <= VariableList::kShownRecords; ++i) many += record("v" + std::to_string(i), "000000.00");
  writeStore(path, many);
  VariableList list;
  list.Refresh(store);
  EXPECT_EQ(list.Table().model()->rowCount(), VariableList::kShownRecords);
  EXPECT_TRUE(list.Note().isVisibleTo(&list));
  EXPECT_TRUE(list.Note().text().contains("10000"));

  struct Bad {
    const char* name;
    std::function<void()> make;
    std::vector<QString> rows;
  };
  std::string other = folder.Path() + "/other.txt";
  const Bad cases[] = {
      {"missing", [&] { std::filesystem::remove(path); }, {}},
      {"link", [&] { writeStore(other, record("x", "000000.00")); std::filesystem::create_symlink(other, path); }, {}},
      {"two names", [&] { std::filesystem::remove(path); std::filesystem::create_hard_link(other, path); }, {}},
      {"malformed tail", [&] { std::filesystem::remove(path); writeStore(path, record("a", "000001.00") + "junk\r\n" + record("b", "000000.00")); }, {"a=1.00"}},
      {"long name", [&] { writeStore(path, record(std::string(400'000, 'k'), "000000.00") + record("c", "000000.00")); }, {}},
  };
  for (const Bad& c : cases) {
    c.make();
    QTest::qWait(VariableList::kReadingMilliseconds + 2);
    list.Refresh(store);
    if (std::string(c.name) == "long name") {
      ASSERT_EQ(list.Table().model()->rowCount(), 2) << c.name;
      EXPECT_EQ(list.Table().model()->index(0, 0).data().toString().size(), 400'000) << c.name;
      continue;
    }
    EXPECT_EQ(rowsOf(list), c.rows) << c.name;
    EXPECT_FALSE(list.Note().isVisibleTo(&list)) << c.name;
  }
}

}  // namespace
}  // namespace pz::test
