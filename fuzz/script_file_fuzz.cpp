// Any bytes as a script file: the reader must never read past the end, and
// what it reads must survive a write and a second read. Any bytes as a
// text of a file come back as they were read.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/project/script_file.h"
#include "core/text/encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string text = quillon::Gb18030ToUtf8(bytes);
  if (!quillon::IsValidUtf8(text) || quillon::Utf8ToGb18030(text) != bytes) std::abort();
  std::vector<quillon::ScriptRow> rows = quillon::DecodeScriptFile(bytes);
  std::vector<quillon::ScriptRow> again = quillon::DecodeScriptFile(quillon::EncodeScriptFile(rows));
  if (again.size() != rows.size()) std::abort();
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      bool fits = quillon::Gb18030Length(rows[r][c]) <= quillon::kMaxCellBytes;
      if (fits && again[r][c] != rows[r][c]) std::abort();
      if (!fits && rows[r][c].compare(0, again[r][c].size(), again[r][c]) != 0) std::abort();
    }
  }
  return 0;
}
