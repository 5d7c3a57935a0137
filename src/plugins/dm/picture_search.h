#pragma once

#include <array>
#include <cstdint>

#include "core/stop_check.h"
#include "platform/desktop.h"
#include "vision/bmp.h"
#include "vision/colour_scan.h"
#include "vision/search_result.h"

namespace quillon::plugins {

// The top-left corner of the first place, in the order of `direction` (see
// ScanOrder), where the picture lies wholly inside the region and enough of
// its pixels match: a pixel matches when every channel differs by at most
// the tolerance (blue, green, red). When the picture's four corners have
// one colour, its pixels of that colour are transparent and not compared.
// At most (1 - similarity) x (pixels compared), rounded down, may fail; a
// similarity of 1 or more lets none fail. A picture that is transparent
// everywhere lies at the region's first place. The search asks `stop`
// as it goes and gives up, finding nothing, once it says stop.
vision::SearchResult FindPicture(const vision::PixelRows& pixels, const platform::Rect& region,
                                 const vision::RgbImage& picture, const std::array<uint8_t, 3>& tolerance,
                                 double similarity, int direction, const StopCheck& stop = {});

}  // namespace quillon::plugins
