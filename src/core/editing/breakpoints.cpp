#include "core/editing/breakpoints.h"

#include "core/rows/params.h"
#include "core/rows/row_texts.h"

namespace quillon {

Breakpoints::Breakpoints(RowStore& rows) : store_(rows) { store_.addObserver(this); }

Breakpoints::~Breakpoints() { store_.removeObserver(this); }

std::set<int> Breakpoints::rows() const {
  std::lock_guard lock(mutex_);
  return rows_;
}

void Breakpoints::toggle(int row) {
  if (row < 0) return;
  {
    std::lock_guard lock(mutex_);
    if (!rows_.erase(row)) rows_.insert(row);
  }
  changed();
}

void Breakpoints::clear() {
  {
    std::lock_guard lock(mutex_);
    rows_.clear();
  }
  changed();
}

std::string Breakpoints::text() const {
  std::string text;
  for (int row : rows()) text += (text.empty() ? "" : ",") + std::to_string(row + 1);
  return text;
}

void Breakpoints::setText(std::string_view text) {
  std::set<int> rows;
  for (std::string_view piece : Split(text, ",")) {
    int row = ParseInt(piece);
    if (row >= 1) rows.insert(row - 1);
  }
  {
    std::lock_guard lock(mutex_);
    rows_ = std::move(rows);
  }
  changed();
}

void Breakpoints::shift(int from, int by, int gone) {
  bool moved = false;
  {
    std::lock_guard lock(mutex_);
    std::set<int> shifted;
    for (int row : rows_) {
      if (row == gone) {
        moved = true;
        continue;
      }
      shifted.insert(row >= from ? row + by : row);
      moved = moved || row >= from;
    }
    rows_ = std::move(shifted);
  }
  if (moved) changed();
}

void Breakpoints::changed() {
  if (onChanged) onChanged();
}

}  // namespace quillon
