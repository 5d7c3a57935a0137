#include "core/project/script_file.h"

#include "core/rows/row_store.h"
#include "core/text/encoding.h"
#include "core/text/file_io.h"

namespace quillon {
namespace {

constexpr char kRowMarker = 0x00;
constexpr char kCellMarker = 0x01;
constexpr std::size_t kHeaderSize = 17;  // marker and four 32-bit fields

void AppendRecord(std::string& out, char marker, std::string_view text) {
  static constexpr char kFields[16] = {'\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF',
                                       0,      0,      0,      0,      0,      0,      0,      0};
  out.push_back(marker);
  out.append(kFields, sizeof kFields);
  std::string gb = Utf8ToGb18030(text);
  out.append(CutGb18030(gb, kMaxCellBytes));
  out.push_back('\0');
  out.push_back('\0');
}

}  // namespace

std::string EncodeScriptFile(const std::vector<ScriptRow>& rows) {
  std::string out;
  out.reserve(rows.size() * 200);
  for (const ScriptRow& row : rows) {
    AppendRecord(out, kRowMarker, row[0]);
    for (int column = 1; column < kColumnCount; ++column) AppendRecord(out, kCellMarker, row[column]);
  }
  return out;
}

std::vector<ScriptRow> DecodeScriptFile(std::string_view bytes) {
  std::vector<ScriptRow> rows;
  int next_column = kColumnCount;  // no current row yet
  std::size_t p = 0;
  while (bytes.size() - p >= kHeaderSize + 2) {
    std::size_t text_end = bytes.find('\0', p + kHeaderSize);
    if (text_end == std::string_view::npos) break;
    std::size_t second_end = bytes.find('\0', text_end + 1);
    if (second_end == std::string_view::npos) break;
    char marker = bytes[p];
    std::string_view text = bytes.substr(p + kHeaderSize, text_end - p - kHeaderSize);
    p = second_end + 1;

    if (marker == kRowMarker) {
      rows.emplace_back();
      rows.back()[kBookmarkColumn] = Gb18030ToUtf8(text);
      next_column = 1;
    } else if (next_column < kColumnCount) {
      rows.back()[static_cast<std::size_t>(next_column++)] = Gb18030ToUtf8(text);
    }
  }
  return rows;
}

bool SaveScriptFile(const std::vector<ScriptRow>& rows, const std::filesystem::path& path) {
  return WriteFileAtomically(path, EncodeScriptFile(rows));
}

void LoadScriptFile(std::string_view bytes, RowStore& target) {
  target.assign(DecodeScriptFile(bytes));
}

}  // namespace quillon
