#include "plugins/dm/colour_search.h"

#include <algorithm>
#include <bit>

#include "plugins/dm/search_area.h"

namespace quillon::plugins {

vision::SearchResult FindColour(const vision::PixelRows& pixels, const platform::Rect& region,
                                std::span<const vision::ColourRange> colours, int direction,
                                const StopCheck& stop) {
  std::optional<platform::Rect> area = ClampRegion(region, pixels.width, pixels.height);
  if (!area || colours.empty()) return {};
  const ScanOrder order(direction);
  const auto count = static_cast<size_t>(area->right - area->left);
  std::vector<uint64_t> marks((count + 63) / 64);
  StopPoll poll(stop);
  // Every pixel is held against every range.
  for (int32_t step = 0; step < area->bottom - area->top; ++step) {
    if (poll(count * colours.size())) return {};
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
                                     const std::vector<OffsetPoint>& points, int direction,
                                     const StopCheck& stop) {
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

  // Row by row, the candidates are marked for one test (the first colour
  // or a point) and struck off test by test, many at a time. Each row
  // starts with the tests that let the fewest candidates through on the
  // row before, so most rows are done after one or two tests.
  struct Test {
    int32_t dx, dy;
    std::span<const vision::ColourRange> colours;
    size_t passed = 0;
  };
  std::vector<Test> tests = {{0, 0, first}};
  for (const OffsetPoint& point : points) tests.push_back({point.dx, point.dy, point.colours});
  const ScanOrder order(direction);
  const auto count = static_cast<size_t>(candidates.right - candidates.left);
  std::vector<uint64_t> marks((count + 63) / 64), more(marks.size());
  auto popcount = [](const std::vector<uint64_t>& bits) {
    size_t n = 0;
    for (uint64_t word : bits) n += static_cast<size_t>(std::popcount(word));
    return n;
  };
  StopPoll poll(stop);
  for (int32_t step = 0; step < candidates.bottom - candidates.top; ++step) {
    int32_t y = order.row(step, candidates.top, candidates.bottom - 1);
    std::stable_sort(tests.begin(), tests.end(), [](const Test& a, const Test& b) { return a.passed < b.passed; });
    size_t left_over = 1;
    for (size_t t = 0; t < tests.size() && left_over > 0; ++t) {
      Test& test = tests[t];
      if (poll(count * test.colours.size())) return {};
      uint64_t* into = t == 0 ? marks.data() : more.data();
      vision::MarkInRanges(pixels.at(candidates.left + test.dx, y + test.dy), count, test.colours, into);
      if (t == 0) {
        left_over = test.passed = popcount(marks);
      } else {
        test.passed = popcount(more);
        for (size_t k = 0; k < marks.size(); ++k) marks[k] &= more[k];
        left_over = popcount(marks);
      }
    }
    if (left_over == 0) continue;
    int64_t x = order.pick(marks.data(), marks.size());
    if (x >= 0) return {candidates.left + static_cast<int32_t>(x), y};
  }
  return {};
}

}  // namespace quillon::plugins
