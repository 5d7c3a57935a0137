// How fast the run loop plays rows with no window attached: a counting loop
// of a "累加判断" row and a "跳到书签" row jumping back, one million times
// round. Reports rows per second and the resident memory before and after.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>

#include "bench_support.h"
#include "core/project/workspace.h"
#include "core/rows/row_store.h"
#include "platform/null/null_desktop.h"
#include "runner/script_engine.h"

namespace {

using quillon::bench::SilentDialogs;

using namespace quillon;

long ResidentKilobytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

constexpr int kLoops = 1'000'000;

void CountingLoop(benchmark::State& state) {
  RowStore rows;
  SilentDialogs dialogs;
  platform::NullDesktop desktop;
  ProjectWorkspace workspace("/tmp", rows, dialogs);
  ScriptEngine engine(rows, workspace, dialogs, desktop, plugins::Components::Missing());
  ScriptRunner& runner = engine.runner();
  rows.assign({
      {"loop"},
      {"", "累加判断", std::to_string(kLoops), "=", "假", "end"},
      {"", "跳到书签", "loop"},
      {"end"},
  });
  // Rows executed per run: three a round (the bookmark row, the counter and
  // the jump), the last round two and the end bookmark.
  const int64_t rows_per_run = int64_t{3} * kLoops;

  long before = ResidentKilobytes();
  for (auto _ : state) {
    runner.StartRun();
    runner.waitUntilIdle(std::chrono::hours(1));
  }
  long after = ResidentKilobytes();
  state.counters["rows_per_second"] =
      benchmark::Counter(static_cast<double>(rows_per_run * state.iterations()), benchmark::Counter::kIsRate);
  state.counters["rss_before_kb"] = static_cast<double>(before);
  state.counters["rss_after_kb"] = static_cast<double>(after);
}
BENCHMARK(CountingLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
