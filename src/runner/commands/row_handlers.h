#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/rows/params.h"
#include "core/rows/row_store.h"
#include "runner/script_runner.h"

namespace quillon {

// What every group of command handlers reads of its row and of the run.
// Handlers run on the run's worker thread.
class RowHandlers {
 protected:
  explicit RowHandlers(ScriptRunner& runner) : runner_(runner), rows_(runner.rows()) {}

  // Parameter n (1 to 5) of the row, read afresh each time.
  std::string param(int32_t row, int n) const { return rows_.text(row, ParamColumn(n)); }
  int32_t number(int32_t row, int n) const { return ParseInt(param(row, n)); }
  // A row meant for the bound window carries "真" in parameter 5.
  bool background(int32_t row) const { return param(row, 5) == kTrue; }
  std::string variable(std::string_view name) const { return runner_.variables().get(name); }
  void setOutput(int32_t row, std::string text) { rows_.setText(row, kOutputColumn, std::move(text)); }
  // The row of a bookmark, -1 when no row carries it.
  int32_t jump(std::string_view bookmark) const { return FindBookmark(rows_, bookmark); }
  input::InputMode mode() const { return runner_.inputMode(); }
  platform::WindowHandle bound() const { return runner_.boundWindow(); }

  ScriptRunner& runner_;
  RowStore& rows_;
};

}  // namespace quillon
