#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "vision/search_result.h"

namespace quillon::vision {

// Mode C: compares packed colour values (R + 256 G + 65536 B) starting from
// a random pixel of the picture, and accepts a position once enough of the
// picture's pixels agree. A similarity whose flag is off counts as 100.
// Returns the picture's top-left corner, which may lie left of or above
// the image when the picture hangs over its edge.
//
// `pump`, when given, is called now and then during the search (at most
// every 10 ms) so that the calling thread's windows stay responsive.
SearchResult RandomAnchorSearch(std::string_view image, std::string_view picture, int32_t colour_similarity,
                                bool use_colour_similarity, int32_t count_similarity, bool use_count_similarity,
                                const std::function<void()>& pump = {});

}  // namespace quillon::vision
