#include "core/rows/row_store.h"

#include <algorithm>

#include "core/text/ascii.h"

namespace quillon {
namespace {

bool ValidColumn(int column) { return column >= 0 && column < kColumnCount; }

}  // namespace

template <typename Notify>
void RowStore::notify(Notify&& notify_one) const {
  if (!has_observers_.load(std::memory_order_acquire)) return;
  std::shared_lock lock(observers_mutex_);
  for (RowObserver* observer : observers_) notify_one(*observer);
}

template <typename Change>
void RowStore::journal(Change&& change) {
  if (journal_ && journal_thread_ == std::this_thread::get_id()) journal_->changes.emplace_back(std::forward<Change>(change));
}

void RowStore::openJournal(RowJournal* journal) {
  std::lock_guard lock(mutex_);
  journal_ = journal;
  journal_thread_ = std::this_thread::get_id();
}

void RowStore::closeJournal() {
  std::lock_guard lock(mutex_);
  journal_ = nullptr;
}

int RowStore::count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(rows_.size());
}

std::string RowStore::text(int row, int column) const {
  std::lock_guard lock(mutex_);
  if (row < 0 || row >= static_cast<int>(rows_.size()) || !ValidColumn(column)) return {};
  return std::string(rows_.cell(static_cast<size_t>(row), column));
}

void RowStore::setText(int row, int column, std::string text) {
  {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(rows_.size()) || !ValidColumn(column)) return;
    journal(RowJournal::Replaced{row, rows_.keep(static_cast<size_t>(row)), false});
    rows_.set(static_cast<size_t>(row), column, text);
  }
  notify([&](RowObserver& o) { o.cellChanged(row, column); });
}

ScriptRow RowStore::row(int row) const {
  std::lock_guard lock(mutex_);
  if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
  return rows_.row(static_cast<size_t>(row));
}

std::vector<ScriptRow> RowStore::rows() const {
  std::lock_guard lock(mutex_);
  std::vector<ScriptRow> out;
  out.reserve(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i) out.push_back(rows_.row(i));
  return out;
}

PackedRows RowStore::packed() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

int RowStore::insertRow(int position, ScriptRow texts) {
  int index;
  {
    std::lock_guard lock(mutex_);
    int size = static_cast<int>(rows_.size());
    index = (position < 0 || position >= size) ? size : position;
    rows_.insert(static_cast<size_t>(index), texts);
    journal(RowJournal::Inserted{index});
  }
  notify([&](RowObserver& o) { o.rowInserted(index); });
  return index;
}

void RowStore::removeRow(int row) {
  {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    journal(RowJournal::Replaced{row, rows_.keep(static_cast<size_t>(row)), true});
    rows_.erase(static_cast<size_t>(row));
  }
  notify([&](RowObserver& o) { o.rowRemoved(row); });
}

void RowStore::clear() { assign(PackedRows()); }

void RowStore::assign(std::vector<ScriptRow> rows) {
  PackedRows packed;
  for (const ScriptRow& row : rows) packed.push_back(row);
  assign(std::move(packed));
}

void RowStore::assign(PackedRows rows) {
  {
    std::lock_guard lock(mutex_);
    std::swap(rows_, rows);
    journal(RowJournal::Reset{std::move(rows)});
  }
  notify([](RowObserver& o) { o.rowsReset(); });
}

void RowStore::clearOutputColumn() {
  {
    std::lock_guard lock(mutex_);
    // Nothing to clear is the common case, and a whole pass over a large
    // script, and its redrawing, are spared.
    if (rows_.filledInLastColumn() == 0) return;
    for (size_t i = 0; i < rows_.size(); ++i) {
      if (!rows_.cell(i, kOutputColumn).empty()) rows_.set(i, kOutputColumn, {});
    }
  }
  notify([](RowObserver& o) { o.columnCleared(kOutputColumn); });
}

void RowStore::setRow(int row, const RowView& texts) {
  std::vector<int> changed;
  {
    std::lock_guard lock(mutex_);
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    RowView now = rows_.view(static_cast<size_t>(row));
    for (int c = 0; c < kColumnCount; ++c) {
      if (now[static_cast<size_t>(c)] != texts[static_cast<size_t>(c)]) changed.push_back(c);
    }
    if (changed.empty()) return;
    journal(RowJournal::Replaced{row, rows_.keep(static_cast<size_t>(row)), false});
    rows_.replace(static_cast<size_t>(row), texts);
  }
  for (int column : changed) notify([&](RowObserver& o) { o.cellChanged(row, column); });
}

void RowStore::reorder(int first, std::vector<int> from) {
  int count = static_cast<int>(from.size());
  {
    std::lock_guard lock(mutex_);
    int size = static_cast<int>(rows_.size());
    if (first < 0 || count == 0 || count > size - first) return;
    std::vector<bool> seen(from.size(), false);
    for (int f : from) {
      if (f < first || f >= first + count || seen[static_cast<size_t>(f - first)]) return;
      seen[static_cast<size_t>(f - first)] = true;
    }
    rows_.reorder(static_cast<size_t>(first), from);
    // Going back puts each row where it came from.
    std::vector<int> back(from.size());
    for (int k = 0; k < count; ++k) back[static_cast<size_t>(from[static_cast<size_t>(k)] - first)] = first + k;
    journal(RowJournal::Reordered{first, std::move(back)});
  }
  notify([&](RowObserver& o) { o.rowsReordered(first, count); });
}

void RowStore::highlight(int row) {
  notify([&](RowObserver& o) { o.highlighted(row); });
}

void RowStore::scrollTo(int row) {
  notify([&](RowObserver& o) { o.scrolledTo(row); });
}

void RowStore::addObserver(RowObserver* observer) {
  std::unique_lock lock(observers_mutex_);
  observers_.push_back(observer);
  has_observers_.store(true, std::memory_order_release);
}

void RowStore::removeObserver(RowObserver* observer) {
  std::unique_lock lock(observers_mutex_);
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
  has_observers_.store(!observers_.empty(), std::memory_order_release);
}

int FindBookmark(const RowStore& store, std::string_view name) {
  return store.inspect([&](const PackedRows& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
      if (EqualsIgnoreAsciiCase(rows.cell(i, kBookmarkColumn), name)) return static_cast<int>(i);
    }
    return -1;
  });
}

}  // namespace quillon
