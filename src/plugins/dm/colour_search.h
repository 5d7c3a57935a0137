#pragma once

#include <span>
#include <vector>

#include "core/stop_check.h"
#include "platform/desktop.h"
#include "plugins/dm/colour_description.h"
#include "vision/colour_scan.h"
#include "vision/search_result.h"

namespace quillon::plugins {

// The searches ask `stop` between rows of the region and give up, finding
// nothing, once it says stop.

// The first pixel of the region, in the order of `direction` (see
// ScanOrder), whose colour lies in one of the ranges.
vision::SearchResult FindColour(const vision::PixelRows& pixels, const platform::Rect& region,
                                std::span<const vision::ColourRange> colours, int direction,
                                const StopCheck& stop = {});

// The first pixel of the region in one of the `first` colours around which
// every offset point lies inside the region and in one of its colours.
vision::SearchResult FindMultiColour(const vision::PixelRows& pixels, const platform::Rect& region,
                                     std::span<const vision::ColourRange> first,
                                     const std::vector<OffsetPoint>& points, int direction,
                                     const StopCheck& stop = {});

}  // namespace quillon::plugins
