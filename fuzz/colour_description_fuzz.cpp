// Any text as a colour description, offset points and picture tolerance:
// the readers never crash, give ranges that are ranges, and the colour
// searches with whatever they accept stay inside the picture.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugins/dm/colour_description.h"
#include "plugins/dm/colour_search.h"

namespace {

using namespace quillon;
using namespace quillon::plugins;

bool AreRanges(const ColourRanges& ranges) {
  if (ranges.empty()) return false;
  for (const vision::ColourRange& r : ranges) {
    for (int c = 0; c < 3; ++c) {
      if (r.low[c] > r.high[c]) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first byte chooses the widening; the rest up to a newline is the
  // first colour, after it the offset points.
  int32_t widening = size > 0 ? data[0] : 0;
  std::string_view rest = size > 0 ? input.substr(1) : input;
  size_t newline = rest.find('\n');
  std::string_view first = rest.substr(0, newline);
  std::string_view offsets = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);

  std::optional<ColourRanges> colours = ParseColourDescription(first, widening);
  if (colours && !AreRanges(*colours)) std::abort();
  std::optional<std::vector<OffsetPoint>> points = ParseOffsetPoints(offsets, widening);
  if (points) {
    for (const OffsetPoint& p : *points) {
      if (!AreRanges(p.colours) || std::abs(p.dx) > kLargestOffset || std::abs(p.dy) > kLargestOffset) std::abort();
    }
  }
  ParseColourTolerance(first);

  // A 37 x 5 picture of the input's bytes, searched in every direction.
  vision::RgbImage picture{37, 5, std::vector<uint8_t>(37 * 5 * 3)};
  for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = size ? data[i % size] : 0;
  vision::PixelRows rows = vision::RowsOf(picture);
  if (colours) {
    for (int direction = 0; direction < 4; ++direction) {
      vision::SearchResult found = FindColour(rows, {-3, 1, 40, 5}, *colours, direction);
      if (found.found() && (found.x < 0 || found.x >= 37 || found.y < 1 || found.y >= 5)) std::abort();
      if (points) {
        found = FindMultiColour(rows, {0, 0, 37, 5}, *colours, *points, direction);
        if (found.found() && (found.x < 0 || found.x >= 37 || found.y < 0 || found.y >= 5)) std::abort();
      }
    }
  }
  return 0;
}
