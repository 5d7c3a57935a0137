#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/stop_check.h"
#include "vision/search_result.h"

namespace quillon::vision {

// Mode C: compares packed colour values (R + 256 G + 65536 B) starting from
// a random pixel of the picture, and accepts a position once enough of the
// picture's pixels agree. A similarity whose flag is off counts as 100.
// Returns the picture's top-left corner; only positions where the whole
// picture lies on the image are accepted.
//
// `pump`, when given, is called now and then during the search (at most
// every 10 ms) so that the calling thread's windows stay responsive. `stop`
// is asked at least every few milliseconds of work; once it says stop the
// search gives up and finds nothing.
SearchResult RandomAnchorSearch(std::string_view image, std::string_view picture, int32_t colour_similarity,
                                bool use_colour_similarity, int32_t count_similarity, bool use_count_similarity,
                                const std::function<void()>& pump = {}, const StopCheck& stop = {});

// The same search from a given anchor pixel (x, y) of the picture (the one
// RandomAnchorSearch picks at random); nothing found for an anchor outside
// the picture.
//
// Which position it returns depends only on the anchor: positions are taken
// column by column, x outer, y inner, and the first whose pixel is within
// the tolerance of the anchor's colour and at which enough of the picture's
// pixels agree wins. Positions where the picture would hang over an edge
// of the image are passed over. How the search looks at the pixels (the
// least likely to agree first, giving up as soon as enough of them
// disagree) does not change which position wins.
SearchResult AnchorSearch(std::string_view image, std::string_view picture, int32_t anchor_x, int32_t anchor_y,
                          int32_t colour_similarity, int32_t count_similarity, const std::function<void()>& pump = {},
                          const StopCheck& stop = {});

}  // namespace quillon::vision
