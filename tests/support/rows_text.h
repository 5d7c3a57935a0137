#pragma once

#include <string>
#include <vector>

#include "core/rows/row_store.h"

namespace quillon::testing {

// Rows as one short text, "cell,cell,...|next row", with trailing empty
// cells left out, so a failing assertion shows the whole list at once.
inline std::string RowText(const ScriptRow& row) {
  int last = kColumnCount - 1;
  while (last > 0 && row[static_cast<size_t>(last)].empty()) --last;
  std::string out;
  for (int c = 0; c <= last; ++c) {
    if (c) out += ',';
    out += row[static_cast<size_t>(c)];
  }
  return out;
}

inline std::string RowsText(const std::vector<ScriptRow>& rows) {
  std::string out;
  for (const ScriptRow& row : rows) {
    if (!out.empty()) out += '|';
    out += RowText(row);
  }
  return out;
}

inline std::string RowsText(const RowStore& store) { return RowsText(store.rows()); }

// A row from its first cells.
inline ScriptRow Row(std::initializer_list<std::string> cells) {
  ScriptRow row;
  size_t i = 0;
  for (const std::string& cell : cells) row[i++] = cell;
  return row;
}

}  // namespace quillon::testing
