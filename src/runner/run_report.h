#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "runner/script_runner.h"

namespace quillon {

// The outcome of a run as a machine reads it: one JSON document (its form
// is in docs/run-report.md, "version" 1) with how the run ended, every row
// with its output column, the variables and the trace. The trace keeps the
// last kTraceKept rows executed and counts the ones before.
class RunReport {
 public:
  static constexpr int kVersion = 1;
  static constexpr size_t kTraceKept = 10000;

  // The sink the runner traces into while the run goes on.
  TraceSink traceSink();

  struct Ending {
    std::string reason;  // "done", "timeout", "stopped", "refused", "display lost"
    int status = 0;      // the exit status
  };
  // Writes the document to `sink` a piece at a time; false when the sink
  // refused a piece.
  bool write(std::string_view project, const Ending& ending, const RowStore& rows, const VariableStore& variables,
             const std::function<bool(std::string_view)>& sink) const;

 private:
  mutable std::mutex mutex_;
  std::deque<RowTrace> trace_;
  uint64_t dropped_ = 0;
};

}  // namespace quillon
