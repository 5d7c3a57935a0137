#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "vision/colour_scan.h"

// The colour texts of our Dm component, as docs/dm-colours.md describes
// them for users.
namespace quillon::plugins {

using ColourRanges = std::vector<vision::ColourRange>;

// How much a similarity below 1 widens every channel's deviation: the whole
// part of (1 - similarity) x 255, so 0.9 adds 25 and 1.0 adds nothing.
// Similarities above 1 (or not a number) count as 1, below 0 as 0.
int32_t SimilarityWidening(double similarity);

// One pair of a colour description: a colour and the largest difference
// allowed on each of its channels, both red, green, blue.
struct ColourPair {
  std::array<uint8_t, 3> colour{};
  std::array<uint8_t, 3> deviation{};
};

// A colour description: one or more pairs "RRGGBB-DRDGDB" (a colour and the
// largest difference allowed on each channel, hexadecimal) or plain
// "RRGGBB" (no difference), joined by "|"; blanks around a pair are
// allowed. Nothing when the text is no such description. The one reader of
// this form: the Dm rows and the glyph libraries both take colours so.
std::optional<std::vector<ColourPair>> ReadColourPairs(std::string_view text);

// The ranges of a colour description: a pixel matches when it lies within
// one pair on every channel, each deviation widened by `widening`.
std::optional<ColourRanges> ParseColourDescription(std::string_view text, int32_t widening = 0);

// A point of a multi-point colour pattern: where it lies from the first
// colour's pixel, and the colours it may have.
struct OffsetPoint {
  int32_t dx = 0;
  int32_t dy = 0;
  ColourRanges colours;
};

// Offsets are kept to this size, so positions never overflow.
inline constexpr int32_t kLargestOffset = 100000;

// Offset points "dx|dy|description" joined by ","; dx and dy are decimal
// integers ("-" in front when negative), the description runs to the next
// "," and may hold "|" itself. The empty text is no points at all. Nothing
// when the text is malformed.
std::optional<std::vector<OffsetPoint>> ParseOffsetPoints(std::string_view text, int32_t widening = 0);

// A picture search's colour tolerance: six hexadecimal digits "RRGGBB", the
// largest difference allowed on red, green and blue. Returned as blue,
// green, red.
std::optional<std::array<uint8_t, 3>> ParseColourTolerance(std::string_view text);

}  // namespace quillon::plugins
