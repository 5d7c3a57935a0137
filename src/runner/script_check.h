#pragma once

#include <filesystem>
#include <functional>
#include <atomic>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "core/rows/packed_rows.h"
#include "core/rows/script_row.h"
#include "core/stop_check.h"

namespace quillon {

// A mistake found in a script before it runs: the row (from 0) and what is
// wrong, in words.
struct Finding {
  int row;
  std::string text;
  bool operator==(const Finding&) const = default;
};

// Looks through a script for what would make it go wrong: commands the
// program does not know, jumps to bookmarks no row carries, bookmarks
// defined twice (in any letter case; reported at the later row), find rows
// whose file is missing from the data folder, find parameters of the wrong
// shape, and variables read but set by no row. Findings come in row order.
std::vector<Finding> CheckScript(const std::vector<ScriptRow>& rows, const std::filesystem::path& data_folder);
std::vector<Finding> CheckScript(const PackedRows& rows, const std::filesystem::path& data_folder);
// The same, each finding handed over as it is found; a false answer, or the
// stop check, ends the check.
void CheckScript(const PackedRows& rows, const std::filesystem::path& data_folder,
                 const std::function<bool(Finding)>& found, const StopCheck& stop = {});

// Every variable name the script reads or sets.
std::set<std::string, std::less<>> ScriptVariables(const PackedRows& rows);

// Checks scripts on a thread of its own, so that a script of any length is
// checked without holding anything up. A new check, or the end of the
// checker, ends the one still going.
class BackgroundCheck {
 public:
  struct Result {
    std::vector<Finding> first;  // the first findings, in row order
    size_t total = 0;            // all of them
  };
  BackgroundCheck() = default;
  BackgroundCheck(const BackgroundCheck&) = delete;
  BackgroundCheck& operator=(const BackgroundCheck&) = delete;
  ~BackgroundCheck() { cancel(); }

  // Checks `rows` (a snapshot, which costs little) and hands the result to
  // `done`, on the check's thread, unless the check was ended first.
  void start(PackedRows rows, std::filesystem::path data_folder, size_t kept, std::function<void(Result)> done);
  void cancel();

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
};

// "row N: text", N counted from 1 as the list shows rows.
std::string FindingLine(const Finding& finding);
// The same for the user: "第3行：...".
std::string ChineseFindingLine(const Finding& finding);

}  // namespace quillon
