#include "plugins/dm/colour_search.h"

#include <algorithm>

#include "plugins/dm/search_area.h"

namespace quillon::plugins {

vision::SearchResult FindColour(const vision::PixelRows& pixels, const platform::Rect& region,
                                std::span<const vision::ColourRange> colours, int direction) {
  std::optional<platform::Rect> area = ClampRegion(region, pixels.width, pixels.height);
  if (!area || colours.empty()) return {};
  const ScanOrder order(direction);
  const auto count = static_cast<size_t>(area->right - area->left);
  std::vector<uint64_t> marks((count + 63) / 64);
  for (int32_t step = 0; step < area->bottom - area->top; ++step) {
    int32_t y = order.row(step, area->top, area->bottom - 1);
    const uint8_t* start = pixels.at(area->left, y);
    int64_t x = -1;
    if (!order.leftwards()) {
      // From the left the scan may stop at the first pixel it meets.
      size_t first = vision::FirstInRanges(start, count, colours);
      if (first < count) x = static_cast<int64_t>(first);
    } else {
      vision::MarkInRanges(start, count, colours, marks.data());
      x = order.pick(marks.data(), marks.size());
    }
    if (x >= 0) return {area->left + static_cast<int32_t>(x), y};
  }
  return {};
}

vision::SearchResult FindMultiColour(const vision::PixelRows& pixels, const platform::Rect& region,
                                     std::span<const vision::ColourRange> first,
                                     const std::vector<OffsetPoint>& points, int direction) {
  std::optional<platform::Rect> area = ClampRegion(region, pixels.width, pixels.height);
  if (!area || first.empty()) return {};
  // The first colour's pixels whose points all lie inside the region.
  platform::Rect candidates = *area;
  for (const OffsetPoint& point : points) {
    candidates.left = std::max(candidates.left, area->left - point.dx);
    candidates.right = std::min(candidates.right, area->right - point.dx);
    candidates.top = std::max(candidates.top, area->top - point.dy);
    candidates.bottom = std::min(candidates.bottom, area->bottom - point.dy);
  }
  if (candidates.left >= candidates.right || candidates.top >= candidates.bottom) return {};

  // Row by row, the candidates are marked for the first colour and then
  // struck off point by point, many at a time; most rows are done after
  // one or two points.
  const ScanOrder order(direction);
  const auto count = static_cast<size_t>(candidates.right - candidates.left);
  std::vector<uint64_t> marks((count + 63) / 64), point_marks(marks.size());
  for (int32_t step = 0; step < candidates.bottom - candidates.top; ++step) {
    int32_t y = order.row(step, candidates.top, candidates.bottom - 1);
    vision::MarkInRanges(pixels.at(candidates.left, y), count, first, marks.data());
    bool any = std::any_of(marks.begin(), marks.end(), [](uint64_t word) { return word != 0; });
    for (size_t p = 0; any && p < points.size(); ++p) {
      const OffsetPoint& point = points[p];
      vision::MarkInRanges(pixels.at(candidates.left + point.dx, y + point.dy), count, point.colours,
                           point_marks.data());
      any = false;
      for (size_t k = 0; k < marks.size(); ++k) any |= (marks[k] &= point_marks[k]) != 0;
    }
    if (!any) continue;
    int64_t x = order.pick(marks.data(), marks.size());
    if (x >= 0) return {candidates.left + static_cast<int32_t>(x), y};
  }
  return {};
}

}  // namespace quillon::plugins
