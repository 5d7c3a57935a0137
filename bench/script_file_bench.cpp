// Loading and saving large scripts ("脚本.edb") as the program does it: the
// file read and its rows put into a RowStore, and the store's rows written
// back, for 10^5 and 10^6 rows of the kinds the editor makes. Reports rows
// per second and the memory the loaded rows take against the size of
// their text.
//
//   bench_script_file [rounds]

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/project/script_file.h"
#include "core/rows/row_store.h"
#include "core/text/file_io.h"

using namespace quillon;

namespace {

using bench::MakeRows;
using bench::Median;
using bench::ResidentKilobytes;

double Seconds(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peak resident memory from here on (the kernel's high-water mark,
// set back to what is resident now).
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("quillon-script-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::printf("%9s %10s %12s %12s %9s %12s %8s %14s\n", "rows", "file MB", "load rows/s", "save rows/s", "text MB",
              "resident MB", "x text", "load peak MB");
  for (size_t count : {size_t{100'000}, size_t{1'000'000}}) {
    std::filesystem::path file = folder / "脚本.edb";
    size_t text = 0;
    {
      std::vector<ScriptRow> rows = MakeRows(count);
      for (const ScriptRow& row : rows) {
        for (const std::string& cell : row) text += cell.size();
      }
      SaveScriptFile(rows, file);
    }
    std::vector<double> loads, saves;
    double resident_mb = 0, peak_mb = 0;
    for (int round = 0; round < rounds; ++round) {
      long before = ResidentKilobytes();
      auto store = std::make_unique<RowStore>();
      ResetPeak();
      loads.push_back(Seconds([&] { ReadScriptFile(file, *store); }));
      peak_mb = static_cast<double>(PeakKilobytes() - before) / 1024;
      resident_mb = static_cast<double>(ResidentKilobytes() - before) / 1024;
      saves.push_back(Seconds([&] { SaveScriptFile(*store, folder / "saved.edb"); }));
      if (store->count() != static_cast<int>(count)) std::fprintf(stderr, "bench_script_file: rows lost\n");
    }
    double text_mb = static_cast<double>(text) / (1 << 20);
    std::printf("%9zu %10.1f %12.0f %12.0f %9.1f %12.1f %8.2f %14.1f\n", count,
                static_cast<double>(std::filesystem::file_size(file)) / (1 << 20), static_cast<double>(count) / Median(loads),
                static_cast<double>(count) / Median(saves), text_mb, resident_mb, resident_mb / text_mb, peak_mb);
  }
  std::printf("(load: the file read and its rows put into a RowStore; save: the store's rows written to a file;\n"
              " resident: the memory the loaded store holds; text: the rows' UTF-8 text; load peak: the most\n"
              " memory the load held at once)\n");
  std::filesystem::remove_all(folder);
  return 0;
}
