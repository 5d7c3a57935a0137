#pragma once

#include <atomic>
#include <filesystem>

#include "core/rows/row_store.h"

namespace quillon {

// Where the rows of a project that were changed and not saved are kept when
// the program closes (and now and then while they stay changed), so that
// nothing is lost: beside the script file, never the script file itself.
inline constexpr std::string_view kRecoveryFileName = "脚本.恢复.edb";

std::filesystem::path RecoveryPath(const std::filesystem::path& project_folder);

// Watches a script for edits: rows added, removed or changed, but not the
// output column a run writes. Any thread may change the rows.
class EditWatch : public RowObserver {
 public:
  explicit EditWatch(RowStore& rows) : rows_(rows) { rows_.addObserver(this); }
  ~EditWatch() override { rows_.removeObserver(this); }
  EditWatch(const EditWatch&) = delete;
  EditWatch& operator=(const EditWatch&) = delete;

  bool changed() const { return changed_.load(std::memory_order_relaxed); }
  // The rows are as they were loaded or saved.
  void clean() { changed_.store(false, std::memory_order_relaxed); }
  void markChanged() { changed_.store(true, std::memory_order_relaxed); }

  void rowsReset() override { markChanged(); }
  void rowInserted(int) override { markChanged(); }
  void rowRemoved(int) override { markChanged(); }
  void cellChanged(int, int column) override {
    if (column != kOutputColumn) markChanged();
  }

 private:
  RowStore& rows_;
  std::atomic<bool> changed_{false};
};

}  // namespace quillon
