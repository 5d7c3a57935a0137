#include "core/rows/packed_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

namespace quillon {
namespace {

// Every kind of change, at random, against the same changes on a plain
// list of rows: the packed rows read the same after each, through copies
// and through the repacking that left-behind records bring about.
TEST(PackedRows, ReadLikeAPlainListThroughEveryChange) {
  std::mt19937 random(11);
  auto text = [&] {
    unsigned kind = random() % 200;
    if (kind == 0) return std::string((size_t{3} << 20) + random() % 10, 'z');  // larger than a block
    if (kind < 40) return std::string();
    if (kind < 80) return std::string("鼠标移动");
    if (kind < 120) return std::string(random() % 300, 'a');  // lengths of two length bytes
    return std::to_string(random());
  };
  auto row = [&] {
    ScriptRow r;
    for (std::string& cell : r) cell = random() % 3 ? text() : std::string();
    return r;
  };
  std::vector<ScriptRow> plain, copied_plain;
  PackedRows packed, copied;
  for (int step = 0; step < 2000; ++step) {
    SCOPED_TRACE(step);
    size_t n = plain.size();
    switch (random() % 6) {
      case 0: {
        ScriptRow r = row();
        plain.push_back(r);
        packed.push_back(r);
        break;
      }
      case 1: {
        size_t at = n ? random() % (n + 1) : 0;
        ScriptRow r = row();
        plain.insert(plain.begin() + static_cast<std::ptrdiff_t>(at), r);
        packed.insert(at, r);
        break;
      }
      case 2:
        if (n) {
          size_t at = random() % n;
          plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(at));
          packed.erase(at);
        }
        break;
      case 3:
      case 4:
        if (n) {
          size_t at = random() % n;
          int column = static_cast<int>(random() % kColumnCount);
          int other = (column + 1) % kColumnCount;
          if (random() % 4) {
            std::string t = text();
            plain[at][static_cast<size_t>(column)] = t;
            packed.set(at, column, t);
          } else {
            // A text of the row itself, which lies in the record being
            // replaced.
            plain[at][static_cast<size_t>(column)] = plain[at][static_cast<size_t>(other)];
            packed.set(at, column, packed.cell(at, other));
          }
        }
        break;
      default:
        if (n > 1 && random() % 4 == 0) {
          // A range turned about.
          size_t first = random() % (n - 1), count = 2 + random() % (n - first - 1);
          std::vector<int> from;
          for (size_t k = 0; k < count; ++k) from.push_back(static_cast<int>(first + (k + 1) % count));
          std::rotate(plain.begin() + static_cast<std::ptrdiff_t>(first),
                      plain.begin() + static_cast<std::ptrdiff_t>(first + 1),
                      plain.begin() + static_cast<std::ptrdiff_t>(first + count));
          packed.reorder(first, from);
        }
        // A copy shares the records; both go on changing on their own.
        if (random() % 50 == 0) {
          copied = packed;
          copied_plain = plain;
        }
        if (!copied_plain.empty()) {
          size_t at = random() % copied_plain.size();
          ScriptRow r = row();
          copied_plain[at] = r;
          copied.replace(at, r);
        }
    }
    ASSERT_EQ(packed.size(), plain.size());
    if (step % 50 == 0 || step > 1950) {
      for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(packed.row(i), plain[i]) << "row " << i;
      ASSERT_EQ(packed.filledInLastColumn(),
                std::count_if(plain.begin(), plain.end(), [](const ScriptRow& r) { return !r.back().empty(); }));
      for (size_t i = 0; i < copied_plain.size(); ++i) ASSERT_EQ(copied.row(i), copied_plain[i]) << "copy's row " << i;
    }
  }
  packed.clear();
  EXPECT_TRUE(packed.empty());
}

// The list's copy and the store's rows change on two threads at once, into
// the blocks they share.
TEST(PackedRows, CopiesChangeOnTwoThreadsAtOnce) {
  PackedRows first;
  for (int i = 0; i < 1000; ++i) first.push_back(ScriptRow{"", std::to_string(i)});
  PackedRows second = first;
  auto churn = [](PackedRows& rows, const std::string& mark) {
    for (size_t i = 0; i < 20000; ++i) rows.set(i % rows.size(), 2, mark + std::to_string(i));
  };
  std::thread other([&] { churn(second, "b"); });
  churn(first, "a");
  other.join();
  for (size_t i = 0; i < 1000; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(first.cell(i, 1), std::to_string(i));
    EXPECT_EQ(first.cell(i, 2), "a" + std::to_string(19000 + i));
    EXPECT_EQ(second.cell(i, 2), "b" + std::to_string(19000 + i));
  }
}

// A kept row reads as it was, however the rows change and are repacked.
TEST(PackedRows, AKeptRowOutlivesItsRecordsPlace) {
  PackedRows rows;
  rows.push_back(ScriptRow{"top", "等待", "5"});
  PackedRows::KeptRow kept = rows.keep(0);
  for (int i = 0; i < 100000; ++i) rows.set(0, 2, std::string(64, static_cast<char>('a' + i % 26)));
  rows.clear();
  EXPECT_EQ(kept.view()[0], "top");
  EXPECT_EQ(kept.view()[2], "5");
}

}  // namespace
}  // namespace quillon
