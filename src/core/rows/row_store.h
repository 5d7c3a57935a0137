#pragma once

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "core/rows/packed_rows.h"
#include "core/rows/script_row.h"

namespace quillon {

// Told about every change of a RowStore, after the change, on the thread
// that made it. An observer may read the store from inside a notification
// but must neither change it nor wait for another thread that might be
// changing it (hand the news to the other thread without waiting instead).
class RowObserver {
 public:
  virtual ~RowObserver() = default;
  virtual void rowsReset() {}                   // all rows replaced
  virtual void rowInserted(int /*row*/) {}
  virtual void rowRemoved(int /*row*/) {}
  virtual void cellChanged(int /*row*/, int /*column*/) {}
  virtual void columnCleared(int /*column*/) {}
  // The rows from `first` on, `count` of them, were put in another order.
  virtual void rowsReordered(int /*first*/, int /*count*/) { rowsReset(); }
  // View requests: make `row` the only selected and current row and scroll
  // it into view; scroll `row` into view. A store without a view ignores them.
  virtual void highlighted(int /*row*/) {}
  virtual void scrolledTo(int /*row*/) {}
};

// What a store went through while a journal was open on it, in order, with
// what it takes to go back on each change: the rows as they were are kept
// by reference to their records, never copied.
struct RowJournal {
  struct Inserted {
    int row;
  };
  struct Replaced {  // a row removed, or changed: its texts before
    int row;
    PackedRows::KeptRow was;
    bool removed;
  };
  struct Reset {
    PackedRows was;
  };
  struct Reordered {  // the rows from `first` on came from these places
    int first;
    std::vector<int> from;
  };
  using Change = std::variant<Inserted, Replaced, Reset, Reordered>;
  std::vector<Change> changes;
};

// The ordered rows of a script. Every operation takes the store's lock once,
// so each is atomic on its own and may be called from any thread; nothing
// larger is atomic.
class RowStore {
 public:
  RowStore() = default;
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  int count() const;
  // An index outside the store gives the empty text.
  std::string text(int row, int column) const;
  // An index outside the store does nothing.
  void setText(int row, int column, std::string text);
  ScriptRow row(int row) const;
  std::vector<ScriptRow> rows() const;

  // Inserts at `position`; -1, or a position at or past the end, appends.
  // Returns the new row's index.
  int insertRow(int position, ScriptRow texts = {});
  void removeRow(int row);
  void clear();
  void assign(std::vector<ScriptRow> rows);
  void assign(PackedRows rows);
  // A copy of all rows, packed.
  PackedRows packed() const;
  void clearOutputColumn();
  // Gives row `row` these texts.
  void setRow(int row, const RowView& texts);
  // Puts rows first .. first + from.size() - 1 in a new order: the row that
  // goes to first + k is the one that stood at from[k] (each of them once,
  // all within that range). Anything else does nothing.
  void reorder(int first, std::vector<int> from);

  // While a journal is open, the changes made by the thread that opened it
  // are written into it (a run's changes on another thread are not).
  void openJournal(RowJournal* journal);
  void closeJournal();
  void highlight(int row);
  void scrollTo(int row);

  // Runs `read` on the rows under the lock, for scans that must see one
  // consistent list.
  template <typename Read>
  auto inspect(Read&& read) const {
    std::lock_guard lock(mutex_);
    return read(static_cast<const PackedRows&>(rows_));
  }

  void addObserver(RowObserver* observer);
  void removeObserver(RowObserver* observer);

 private:
  template <typename Notify>
  void notify(Notify&& notify_one) const;

  // Under mutex_: writes a change into the open journal, when the calling
  // thread opened it.
  template <typename Change>
  void journal(Change&& change);

  mutable std::mutex mutex_;
  PackedRows rows_;
  RowJournal* journal_ = nullptr;
  std::thread::id journal_thread_;

  mutable std::shared_mutex observers_mutex_;
  std::vector<RowObserver*> observers_;
  std::atomic<bool> has_observers_{false};
};

// Index of the first row whose bookmark equals `name` ignoring ASCII case,
// or -1. There is no prefix match and no wrap-around.
int FindBookmark(const RowStore& store, std::string_view name);

}  // namespace quillon
