#include "core/rows/row_store.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/rows/command_table.h"
#include "support/rows_text.h"

namespace quillon {
namespace {

using testing::Row;
using testing::RowsText;

class Recorder : public RowObserver {
 public:
  std::vector<std::string> events;
  void rowsReset() override { events.push_back("reset"); }
  void rowInserted(int row) override { events.push_back("insert " + std::to_string(row)); }
  void rowRemoved(int row) override { events.push_back("remove " + std::to_string(row)); }
  void cellChanged(int row, int column) override {
    events.push_back("cell " + std::to_string(row) + "," + std::to_string(column));
  }
  void columnCleared(int column) override { events.push_back("column " + std::to_string(column)); }
  void highlighted(int row) override { events.push_back("highlight " + std::to_string(row)); }
  void scrolledTo(int row) override { events.push_back("scroll " + std::to_string(row)); }
};

TEST(RowStore, OutsideIndexesReadEmptyAndWriteNothing) {
  RowStore store;
  store.insertRow(-1, Row({"a", "b"}));
  EXPECT_EQ(store.text(0, 1), "b");
  EXPECT_EQ(store.text(1, 0), "");
  EXPECT_EQ(store.text(-1, 0), "");
  EXPECT_EQ(store.text(0, 8), "");
  store.setText(5, 0, "x");
  store.setText(0, -1, "x");
  store.removeRow(3);
  EXPECT_EQ(RowsText(store), "a,b");
}

TEST(RowStore, InsertPositionsAndNotifications) {
  RowStore store;
  Recorder recorder;
  store.addObserver(&recorder);
  EXPECT_EQ(store.insertRow(-1, Row({"a"})), 0);
  EXPECT_EQ(store.insertRow(7, Row({"c"})), 1);  // past the end appends
  EXPECT_EQ(store.insertRow(1, Row({"b"})), 1);
  store.setText(2, 7, "out");
  store.clearOutputColumn();
  store.highlight(2);
  store.removeRow(0);
  store.clear();
  store.removeObserver(&recorder);
  store.insertRow(-1);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"insert 0", "insert 1", "insert 1", "cell 2,7",
                                                        "column 7", "highlight 2", "remove 0", "reset"}));
}

TEST(FindBookmark, FirstWholeNameIgnoringAsciiCase) {
  RowStore store;
  for (const char* mark : {"", "loop2", "LOOP", "a", "a", "书签Ab"}) store.insertRow(-1, Row({mark}));
  EXPECT_EQ(FindBookmark(store, "loop"), 2);
  EXPECT_EQ(FindBookmark(store, "a"), 3);
  EXPECT_EQ(FindBookmark(store, ""), 0);
  EXPECT_EQ(FindBookmark(store, "书签aB"), 5);
  EXPECT_EQ(FindBookmark(store, "loo"), -1);
  EXPECT_EQ(FindBookmark(RowStore(), ""), -1);
}

TEST(RowStore, OperationsFromTwoThreadsStayWhole) {
  RowStore store;
  for (int i = 0; i < 100; ++i) store.insertRow(-1);
  std::thread writer([&] {
    for (int n = 0; n < 20000; ++n) store.setText(n % 100, 7, n % 2 ? std::string(40, 'x') : "y");
  });
  for (int n = 0; n < 20000; ++n) {
    std::string text = store.text(n % 100, 7);
    ASSERT_TRUE(text.empty() || text == "y" || text == std::string(40, 'x'));
  }
  writer.join();
}

TEST(CommandTable, ExactNamesInRegistrationOrder) {
  CommandTable table;
  table.add("等待", [](int32_t) { return 1; });
  table.add("鼠标移动", [](int32_t) { return 2; });
  table.add("等待", [](int32_t) { return 3; });
  ASSERT_NE(table.lookup("等待"), nullptr);
  EXPECT_EQ((*table.lookup("等待"))(0), 1);
  EXPECT_EQ(table.lookup("鼠标移动 "), nullptr);
  EXPECT_EQ(table.lookup(""), nullptr);
  EXPECT_EQ(table.names(), (std::vector<std::string>{"等待", "鼠标移动"}));
}

}  // namespace
}  // namespace quillon
