#pragma once

#include <cstdint>
#include <string_view>

#include "core/stop_check.h"
#include "vision/search_result.h"

namespace quillon::vision {

// What TolerancePixelSearch reports: 1 found (the picture's top-left corner
// in `point`), 0 not found ((-1, -1)), -1 refused (a picture larger than
// the image, or a rectangle smaller than the picture; `point` not set).
struct ToleranceResult {
  int32_t code = 0;
  SearchResult point;
};

// Mode B: the picture compared pixel by pixel, within per-channel
// tolerances, at every position whose picture lies wholly inside the
// inclusive rectangle left..right x top..bottom.
//   delta: six hexadecimal digits, the largest difference allowed for red,
//     green and blue; channels allowed no difference must be equal at
//     similarity 100, and below it share a budget of squared differences.
//   A picture whose four corners have one colour ignores its pixels of that
//     colour (transparency).
//   direction 0: rows top to bottom, columns left to right; 1 bottom to top;
//     2 right to left; 3 (or more) both reversed.
// Images of any depth are read as 24-bit. `stop` is asked every few
// milliseconds of work; once it says stop nothing is found.
ToleranceResult TolerancePixelSearch(std::string_view image, std::string_view picture, uint32_t left, uint32_t top,
                                     uint32_t right, uint32_t bottom, std::string_view delta, int32_t similarity,
                                     int32_t direction, const StopCheck& stop = {});

}  // namespace quillon::vision
