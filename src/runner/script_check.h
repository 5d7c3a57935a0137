#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/rows/script_row.h"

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

// "row N: text", N counted from 1 as the list shows rows.
std::string FindingLine(const Finding& finding);

}  // namespace quillon
