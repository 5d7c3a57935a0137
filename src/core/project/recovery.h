#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <thread>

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
  // Counts the edits: equal counts, no edit in between.
  uint64_t edits() const { return edits_.load(std::memory_order_relaxed); }
  // The rows are as they were loaded or saved.
  void clean() { changed_.store(false, std::memory_order_relaxed); }
  void markChanged() {
    changed_.store(true, std::memory_order_relaxed);
    edits_.fetch_add(1, std::memory_order_relaxed);
  }

  void rowsReset() override { markChanged(); }
  void rowInserted(int) override { markChanged(); }
  void rowRemoved(int) override { markChanged(); }
  void cellChanged(int, int column) override {
    if (column != kOutputColumn) markChanged();
  }

 private:
  RowStore& rows_;
  std::atomic<bool> changed_{false};
  std::atomic<uint64_t> edits_{0};
};

// Writes recovery files on a thread of its own, from a snapshot of the
// rows, so that a large script is kept aside without holding up the window.
// One write at a time.
class RecoveryWriter {
 public:
  RecoveryWriter() = default;
  RecoveryWriter(const RecoveryWriter&) = delete;
  RecoveryWriter& operator=(const RecoveryWriter&) = delete;
  ~RecoveryWriter() { wait(); }

  // Begins writing `rows` to `path`; false (and nothing done) while the
  // last write is still going.
  bool start(PackedRows rows, std::filesystem::path path);
  bool busy() const { return busy_.load(std::memory_order_acquire); }
  // Waits for the write that is going, if any.
  void wait();

 private:
  std::thread thread_;
  std::atomic<bool> busy_{false};
};

}  // namespace quillon
