#include "plugins/dm/colour_description.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/rows/row_texts.h"
#include "core/text/ascii.h"

namespace quillon::plugins {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Six hexadecimal digits as red, green, blue.
std::optional<std::array<uint8_t, 3>> ReadRgb(std::string_view text) {
  if (text.size() != 6) return std::nullopt;
  std::array<uint8_t, 3> rgb{};
  for (size_t c = 0; c < 3; ++c) {
    int high = HexValue(text[2 * c]), low = HexValue(text[2 * c + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    rgb[c] = static_cast<uint8_t>(high * 16 + low);
  }
  return rgb;
}

std::optional<ColourPair> ReadPair(std::string_view text) {
  text = TrimBlanks(text);
  size_t dash = text.find('-');
  std::optional<std::array<uint8_t, 3>> colour = ReadRgb(text.substr(0, dash));
  std::optional<std::array<uint8_t, 3>> deviation =
      dash == std::string_view::npos ? std::array<uint8_t, 3>{} : ReadRgb(text.substr(dash + 1));
  if (!colour || !deviation) return std::nullopt;
  return ColourPair{*colour, *deviation};
}

vision::ColourRange RangeOf(const ColourPair& pair, int32_t widening) {
  vision::ColourRange range;
  for (size_t rgb = 0; rgb < 3; ++rgb) {
    size_t bgr = 2 - rgb;
    int reach = pair.deviation[rgb] + widening;
    range.low[bgr] = static_cast<uint8_t>(std::max(0, pair.colour[rgb] - reach));
    range.high[bgr] = static_cast<uint8_t>(std::min(255, pair.colour[rgb] + reach));
  }
  return range;
}

// A decimal integer, "-" in front when negative, nothing else.
std::optional<int32_t> ReadOffset(std::string_view text) {
  text = TrimBlanks(text);
  int32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < -kLargestOffset || value > kLargestOffset) return std::nullopt;
  return value;
}

}  // namespace

int32_t SimilarityWidening(double similarity) {
  if (!(similarity < 1)) return 0;
  if (similarity <= 0) return 255;
  // A hair added, so 0.8 (which doubles store a little below) gives 51.
  return static_cast<int32_t>(std::floor((1 - similarity) * 255 + 1e-6));
}

std::optional<std::vector<ColourPair>> ReadColourPairs(std::string_view text) {
  std::vector<ColourPair> pairs;
  for (std::string_view part : Split(text, "|")) {
    std::optional<ColourPair> pair = ReadPair(part);
    if (!pair) return std::nullopt;
    pairs.push_back(*pair);
  }
  return pairs;
}

std::optional<ColourRanges> ParseColourDescription(std::string_view text, int32_t widening) {
  std::optional<std::vector<ColourPair>> pairs = ReadColourPairs(text);
  if (!pairs) return std::nullopt;
  ColourRanges ranges;
  for (const ColourPair& pair : *pairs) ranges.push_back(RangeOf(pair, widening));
  return ranges;
}

std::optional<std::vector<OffsetPoint>> ParseOffsetPoints(std::string_view text, int32_t widening) {
  std::vector<OffsetPoint> points;
  if (TrimBlanks(text).empty()) return points;
  for (std::string_view point : Split(text, ",")) {
    size_t first = point.find('|');
    size_t second = first == std::string_view::npos ? first : point.find('|', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    std::optional<int32_t> dx = ReadOffset(point.substr(0, first));
    std::optional<int32_t> dy = ReadOffset(point.substr(first + 1, second - first - 1));
    std::optional<ColourRanges> colours = ParseColourDescription(point.substr(second + 1), widening);
    if (!dx || !dy || !colours) return std::nullopt;
    points.push_back({*dx, *dy, std::move(*colours)});
  }
  return points;
}

std::optional<std::array<uint8_t, 3>> ParseColourTolerance(std::string_view text) {
  std::optional<std::array<uint8_t, 3>> rgb = ReadRgb(TrimBlanks(text));
  if (!rgb) return std::nullopt;
  return std::array<uint8_t, 3>{(*rgb)[2], (*rgb)[1], (*rgb)[0]};
}

}  // namespace quillon::plugins
