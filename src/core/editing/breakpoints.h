#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "core/rows/row_store.h"

namespace quillon {

// The rows a run pauses before, counted from 0. They follow their rows
// when rows are inserted or removed above them; undo and moves leave them
// where they are, "清空" clears them. Kept in the project's settings as the
// row numbers the list shows, "2,15".
class Breakpoints : public RowObserver {
 public:
  explicit Breakpoints(RowStore& rows);
  ~Breakpoints() override;
  Breakpoints(const Breakpoints&) = delete;
  Breakpoints& operator=(const Breakpoints&) = delete;

  // Called after every change, on the thread that made it.
  std::function<void()> onChanged;

  std::set<int> rows() const;
  void toggle(int row);
  void clear();
  // The rows as the settings keep them, and back.
  std::string text() const;
  void setText(std::string_view text);

  void rowInserted(int row) override { shift(row, +1, -1); }
  void rowRemoved(int row) override { shift(row + 1, -1, row); }

 private:
  // Moves the breakpoints from `from` on by `by`, after dropping `gone`.
  void shift(int from, int by, int gone);
  void changed();

  RowStore& store_;
  mutable std::mutex mutex_;  // rows may come and go on a run's thread
  std::set<int> rows_;
};

}  // namespace quillon
