#include "plugins/recognition/ink_map.h"

#include <algorithm>

namespace quillon::plugins::recognition {

std::vector<uint8_t> Runs(const InkMap& map, bool along_columns) {
  std::vector<uint8_t> runs(map.ink.size(), 0);
  int32_t lines = along_columns ? map.width : map.height, length = along_columns ? map.height : map.width;
  size_t step = along_columns ? static_cast<size_t>(map.width) : 1;
  size_t line_step = along_columns ? 1 : static_cast<size_t>(map.width);
  for (int32_t line = 0; line < lines; ++line) {
    size_t start = static_cast<size_t>(line) * line_step;
    int32_t at = 0;
    while (at < length) {
      if (!map.ink[start + static_cast<size_t>(at) * step]) {
        ++at;
        continue;
      }
      int32_t end = at;
      while (end < length && map.ink[start + static_cast<size_t>(end) * step]) ++end;
      uint8_t run = static_cast<uint8_t>(std::min(end - at, 255));
      for (int32_t k = at; k < end; ++k) runs[start + static_cast<size_t>(k) * step] = run;
      at = end;
    }
  }
  return runs;
}

}  // namespace quillon::plugins::recognition
