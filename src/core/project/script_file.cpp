#include "core/project/script_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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
  char header[kHeaderSize];
  header[0] = marker;
  std::memcpy(header + 1, kFields, sizeof kFields);
  out.append(header, sizeof header);
  // Most texts are short and plain: they are the same in GB18030.
  bool ascii = text.size() <= kMaxCellBytes &&
               std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    out.append(text);
  } else {
    // Only the start of a long text can be written: only that is
    // converted, cut before a character that it would split. Every whole
    // character takes at most four bytes here for one byte there.
    std::size_t end = std::min(text.size(), 4 * kMaxCellBytes + 4);
    for (int back = 0; back < 3 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80;
         ++back) {
      --end;
    }
    std::string gb = Utf8ToGb18030(text.substr(0, end));
    out.append(CutGb18030(gb, kMaxCellBytes));
  }
  out.append(2, '\0');
}

void AppendRow(std::string& out, const RowView& row) {
  AppendRecord(out, kRowMarker, row[0]);
  for (int column = 1; column < kColumnCount; ++column) AppendRecord(out, kCellMarker, row[static_cast<size_t>(column)]);
}

// Rows take 152 bytes of records and their texts, mostly short.
constexpr size_t kTypicalRowBytes = 200;

}  // namespace

bool CutOnSave(std::string_view text) {
  if (text.size() <= kMaxCellBytes &&
      std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return false;
  }
  // Three bytes of UTF-8 take at least two in GB18030: a text this long
  // cannot fit, and is not converted for nothing.
  return text.size() > 2 * kMaxCellBytes || Gb18030Length(text) > kMaxCellBytes;
}

std::vector<CutCell> CellsCutOnSave(const PackedRows& rows) {
  std::vector<CutCell> cut;
  for (size_t i = 0; i < rows.size(); ++i) {
    RowView row = rows.view(i);
    for (int c = 0; c < kColumnCount; ++c) {
      if (CutOnSave(row[static_cast<size_t>(c)])) cut.push_back({static_cast<int>(i), c});
    }
  }
  return cut;
}

std::string CutCellsQuestion(const PackedRows& rows, const std::vector<CutCell>& cut) {
  constexpr size_t kListed = 10;
  std::string text = "脚本文件每格最多保存 " + std::to_string(kMaxCellBytes) + " 字节，以下内容保存后会被截断：";
  for (size_t i = 0; i < cut.size() && i < kListed; ++i) {
    std::string_view cell = rows.cell(static_cast<size_t>(cut[i].row), cut[i].column);
    text += "\r\n第 " + std::to_string(int64_t{cut[i].row} + 1) + " 行「" + kColumnTitles[cut[i].column] + "」（" +
            std::to_string(Gb18030Length(cell)) + " 字节）";
  }
  if (cut.size() > kListed) text += "\r\n……共 " + std::to_string(cut.size()) + " 处";
  return text + "\r\n仍然保存？";
}

std::string CutWarning(std::string_view text) {
  if (!CutOnSave(text)) return {};
  return "这段内容有 " + std::to_string(Gb18030Length(text)) + " 字节，脚本文件每格只能保存 " +
         std::to_string(kMaxCellBytes) + " 字节：列表中完整显示，保存时超出的部分会被截断。";
}

std::string EncodeScriptFile(const std::vector<ScriptRow>& rows) {
  std::string out;
  out.reserve(rows.size() * kTypicalRowBytes);
  for (const ScriptRow& row : rows) {
    RowView view;
    for (int c = 0; c < kColumnCount; ++c) view[static_cast<size_t>(c)] = row[static_cast<size_t>(c)];
    AppendRow(out, view);
  }
  return out;
}

std::vector<ScriptRow> DecodeScriptFile(std::string_view bytes) {
  PackedRows packed = DecodeScriptRows(bytes);
  std::vector<ScriptRow> rows;
  rows.reserve(packed.size());
  for (size_t i = 0; i < packed.size(); ++i) rows.push_back(packed.row(i));
  return rows;
}

size_t ScriptDecoder::parse(std::string_view bytes) {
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
      if (open_) rows_.push_back(row_);
      for (std::string& cell : row_) cell.clear();
      row_[kBookmarkColumn] = Gb18030ToUtf8(text);
      open_ = true;
      next_column_ = 1;
    } else if (next_column_ < kColumnCount) {
      row_[static_cast<std::size_t>(next_column_++)] = Gb18030ToUtf8(text);
    }
  }
  return p;
}

void ScriptDecoder::feed(std::string_view bytes) {
  if (rest_.empty()) {
    rest_.assign(bytes.substr(parse(bytes)));
    return;
  }
  rest_.append(bytes);
  rest_.erase(0, parse(rest_));
}

PackedRows ScriptDecoder::finish() {
  if (open_) rows_.push_back(row_);
  open_ = false;
  rest_.clear();
  return std::move(rows_);
}

PackedRows DecodeScriptRows(std::string_view bytes) {
  ScriptDecoder decoder;
  decoder.feed(bytes);
  return decoder.finish();
}

bool SaveScriptFile(const std::vector<ScriptRow>& rows, const std::filesystem::path& path) {
  return WriteFileAtomically(path, EncodeScriptFile(rows));
}

bool SaveScriptFile(const PackedRows& all, const std::filesystem::path& path) {
  // Written a megabyte at a time: a large script is never held twice.
  constexpr size_t kPiece = size_t{1} << 20;
  return WriteFileAtomically(path, [&](const ByteSink& write) {
    std::string piece;
    piece.reserve(kPiece + kTypicalRowBytes);
    for (size_t i = 0; i < all.size(); ++i) {
      AppendRow(piece, all.view(i));
      if (piece.size() >= kPiece) {
        if (!write(piece)) return false;
        piece.clear();
      }
    }
    return write(piece);
  });
}

bool SaveScriptFile(const RowStore& rows, const std::filesystem::path& path) {
  // A snapshot costs the list of references only; the writing runs
  // without the store's lock.
  return SaveScriptFile(rows.packed(), path);
}

void LoadScriptFile(std::string_view bytes, RowStore& target) {
  target.assign(DecodeScriptRows(bytes));
}

std::optional<std::string> ReadScriptFile(const std::filesystem::path& path, RowStore& target) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  ScriptDecoder decoder;
  std::vector<char> buffer(size_t{1} << 20);
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      std::string error = std::strerror(errno);
      ::close(fd);
      return error;  // the rows stay as they were
    }
    if (n == 0) break;
    decoder.feed(std::string_view(buffer.data(), static_cast<size_t>(n)));
  }
  ::close(fd);
  target.assign(decoder.finish());
  return std::nullopt;
}

}  // namespace quillon
