#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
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
// in GB18030 and its zero byte, and a second, always empty, text. A cell
// longer than kMaxCellBytes in GB18030 is cut at its last whole character
// that fits.
inline constexpr std::size_t kMaxCellBytes = 259;

// Whether the file keeps less than the whole text.
bool CutOnSave(std::string_view text);

// The cells of the rows that the file cannot hold whole.
struct CutCell {
  int row;
  int column;
  bool operator==(const CutCell&) const = default;
};
std::vector<CutCell> CellsCutOnSave(const PackedRows& rows);
// What a user is told before such cells are saved: the first of them and
// their number, and the question whether to save all the same.
std::string CutCellsQuestion(const PackedRows& rows, const std::vector<CutCell>& cut);
// What a user is told when a text is put into a cell that the file cannot
// hold whole; the empty text when it fits.
std::string CutWarning(std::string_view text);

std::string EncodeScriptFile(const std::vector<ScriptRow>& rows);

// Reads what the bytes hold: a record cut short at the end is ignored, a
// cell before any row or past the last column is ignored, any marker other
// than 0 counts as a cell and the four fields are not looked at.
std::vector<ScriptRow> DecodeScriptFile(std::string_view bytes);
PackedRows DecodeScriptRows(std::string_view bytes);

// Decodes a file given a piece at a time, as DecodeScriptRows decodes it
// whole: a record may be split between two pieces.
class ScriptDecoder {
 public:
  void feed(std::string_view bytes);
  PackedRows finish();

 private:
  // Takes the complete records at the start of the bytes; how many bytes
  // they took.
  size_t parse(std::string_view bytes);

  PackedRows rows_;
  ScriptRow row_;          // the current row, put in once it is complete
  bool open_ = false;      // whether there is a current row
  int next_column_ = kColumnCount;
  std::string rest_;       // the start of a record the next piece completes
};

// Writes the whole file anew, atomically: a failed write leaves the old file.
bool SaveScriptFile(const std::vector<ScriptRow>& rows, const std::filesystem::path& path);
bool SaveScriptFile(const RowStore& rows, const std::filesystem::path& path);
bool SaveScriptFile(const PackedRows& rows, const std::filesystem::path& path);

// Replaces every row of the target by the rows the bytes describe.
void LoadScriptFile(std::string_view bytes, RowStore& target);
// The same from a file, read a piece at a time so that loading never holds
// the whole file; an error text, with the rows left alone, when it cannot
// be read.
std::optional<std::string> ReadScriptFile(const std::filesystem::path& path, RowStore& target);

}  // namespace quillon
