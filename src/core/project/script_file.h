#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/rows/packed_rows.h"
#include "core/rows/script_row.h"

namespace quillon {

class RowStore;

// "脚本.edb": no header, no count, no trailer; per row one row record with
// the bookmark and seven cell records with columns 1 to 7. A record is a
// marker byte (0 row, 1 cell), four 32-bit fields (-1, -1, 0, 0), the text
// in GB18030 and its zero byte, and a second, always empty, text.
inline constexpr std::size_t kMaxCellBytes = 259;

// A cell longer than kMaxCellBytes in GB18030 is cut at its last whole
// character that fits.
std::string EncodeScriptFile(const std::vector<ScriptRow>& rows);
std::string EncodeScriptFile(const PackedRows& rows);

// Reads what the bytes hold: a record cut short at the end is ignored, a
// cell before any row or past the last column is ignored, any marker other
// than 0 counts as a cell and the four fields are not looked at.
std::vector<ScriptRow> DecodeScriptFile(std::string_view bytes);
PackedRows DecodeScriptRows(std::string_view bytes);

// Writes the whole file anew, atomically: a failed write leaves the old file.
bool SaveScriptFile(const std::vector<ScriptRow>& rows, const std::filesystem::path& path);
bool SaveScriptFile(const RowStore& rows, const std::filesystem::path& path);

// Replaces every row of the target by the rows the bytes describe.
void LoadScriptFile(std::string_view bytes, RowStore& target);

}  // namespace quillon
