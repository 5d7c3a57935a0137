#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/stop_check.h"
#include "vision/search_result.h"

namespace quillon::vision {

struct PaletteColour {
  uint8_t r, g, b;
};

// The 256 colours mode A reduces every pixel to.
const std::array<PaletteColour, 256>& FixedPalette256();

// The palette entry a colour is reduced to: the nearest entry to the centre
// of the colour's cell of 8 x 8 x 8 values, by squared distance, the lowest
// index on a tie. Image and picture go through the same reduction.
uint8_t PaletteIndex(uint8_t r, uint8_t g, uint8_t b);

// Mode A: the centre of the first exact match of the picture in the image
// after both are reduced to the fixed palette. The search runs over the
// image's rows as one string of palette indexes, bottom row first and each
// row padded to a multiple of 4 bytes with index 0. `stop` is asked every
// few milliseconds of work; once it says stop nothing is found.
SearchResult RowStripSearch(std::string_view image, std::string_view picture, const StopCheck& stop = {});

// How many bytes of failed row comparisons the search may spend, beyond two
// a position, before it goes on the way that costs the same on every
// screen; 65536 unless changed. For tests of both ways: 0 changes at the
// first failed comparison.
void LimitRowStripChecks(size_t bytes);

}  // namespace quillon::vision
