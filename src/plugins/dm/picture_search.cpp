#include "plugins/dm/picture_search.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "plugins/dm/channel_filter.h"
#include "plugins/dm/failure_counters.h"
#include "plugins/dm/search_area.h"
#include "vision/scratch.h"

namespace quillon::plugins {
namespace {

struct Sample {
  int32_t dx, dy;
  vision::ColourRange range;
};

size_t Popcount(const std::vector<uint64_t>& bits) {
  size_t n = 0;
  for (uint64_t word : bits) n += static_cast<size_t>(std::popcount(word));
  return n;
}

bool SameColour(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// The pixels to compare, each with the colours it accepts: first one pixel
// and then one of another colour, which between them turn most places away
// at once, then the others.
std::vector<Sample> Samples(const vision::RgbImage& picture, const std::array<uint8_t, 3>& tolerance) {
  const int32_t w = picture.width, h = picture.height;
  const uint8_t* corner = picture.at(0, 0);
  bool transparent = SameColour(picture.at(w - 1, 0), corner) && SameColour(picture.at(0, h - 1), corner) &&
                     SameColour(picture.at(w - 1, h - 1), corner);
  std::vector<Sample> samples;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = picture.at(x, y);
      if (transparent && SameColour(p, corner)) continue;
      Sample s{x, y, {}};
      for (int c = 0; c < 3; ++c) {
        s.range.low[c] = static_cast<uint8_t>(std::max(0, p[c] - tolerance[static_cast<size_t>(c)]));
        s.range.high[c] = static_cast<uint8_t>(std::min(255, p[c] + tolerance[static_cast<size_t>(c)]));
      }
      samples.push_back(s);
    }
  }
  for (size_t i = 1; i < samples.size(); ++i) {
    if (!SameColour(picture.at(samples[i].dx, samples[i].dy), picture.at(samples[0].dx, samples[0].dy))) {
      std::rotate(samples.begin() + 1, samples.begin() + static_cast<ptrdiff_t>(i),
                  samples.begin() + static_cast<ptrdiff_t>(i) + 1);
      break;
    }
  }
  return samples;
}

// The channel the quick test of a search allowing failures holds places
// against: the one in which the picture's pixels spread over the most
// windows of the tolerance's width, since a channel of one value (all
// grey, say) may match everywhere while the others do not; of equal ones
// green, then red, then blue.
int QuickChannel(const std::vector<Sample>& samples, const std::array<uint8_t, 3>& tolerance) {
  int best = 1, most = -1;
  for (int c : {1, 2, 0}) {
    std::array<bool, 256> seen{};
    for (const Sample& s : samples) seen[s.range.low[c]] = true;
    int windows = 0;
    for (int v = 0, end = -1; v < 256; ++v) {
      if (seen[static_cast<size_t>(v)] && v > end) {
        ++windows;
        end = v + 2 * tolerance[static_cast<size_t>(c)];
      }
    }
    if (windows > most) most = windows, best = c;
  }
  return best;
}

// One channel of the searched area, row after row, taken out of the
// screen's pixels as the search first needs each row.
class ChannelPlane {
 public:
  ChannelPlane(const vision::PixelRows& pixels, const platform::Rect& area, int channel)
      : pixels_(pixels),
        area_(area),
        channel_(channel),
        width_(static_cast<size_t>(area.right - area.left)),
        plane_(width_ * static_cast<size_t>(area.bottom - area.top)),
        taken_(static_cast<size_t>(area.bottom - area.top), false) {}

  // Row y of the screen in the plane, after rows y..y + count - 1 have
  // been taken out.
  const uint8_t* rows(int32_t y, int32_t count) {
    uint8_t* plane = plane_.as<uint8_t>();
    for (int32_t r = y; r < y + count; ++r) {
      auto index = static_cast<size_t>(r - area_.top);
      if (taken_[index]) continue;
      taken_[index] = true;
      const uint8_t* from = pixels_.at(area_.left, r) + channel_;
      uint8_t* to = plane + index * width_;
      for (size_t x = 0; x < width_; ++x) to[x] = from[x * 3];
    }
    return plane + static_cast<size_t>(y - area_.top) * width_;
  }

 private:
  const vision::PixelRows& pixels_;
  platform::Rect area_;
  int channel_;
  size_t width_;
  vision::Scratch plane_;
  std::vector<bool> taken_;
};

// The first place where every compared pixel matches. Up to four pixels of
// the picture (of different colours where it has them) serve as quick
// tests over a whole row: each row starts with the test that let the
// fewest places through on the row before, and takes further ones only
// while many places are left; the places left are compared pixel by pixel.
template <typename Mark, typename Matches, typename At>
vision::SearchResult FindWhole(const std::vector<Sample>& samples, size_t count, size_t words, int32_t top,
                               int32_t last_y, const ScanOrder& order, StopPoll& poll, Mark&& mark,
                               Matches&& matches, At&& at) {
  std::vector<size_t> tests = {0};
  for (size_t i : {size_t{1}, samples.size() / 2, samples.size() - 1}) {
    if (i < samples.size() && std::find(tests.begin(), tests.end(), i) == tests.end()) tests.push_back(i);
  }
  std::vector<size_t> passed(samples.size(), 0);
  std::vector<uint64_t> marks(words), more(words);
  for (int32_t step = 0; step <= last_y - top; ++step) {
    int32_t y = order.row(step, top, last_y);
    std::stable_sort(tests.begin(), tests.end(), [&](size_t a, size_t b) { return passed[a] < passed[b]; });
    if (poll(count * tests.size())) return {};
    mark(samples[tests[0]], 0, y, count, marks.data());
    size_t left_over = passed[tests[0]] = Popcount(marks);
    for (size_t t = 1; t < tests.size() && left_over > count / 32; ++t) {
      mark(samples[tests[t]], 0, y, count, more.data());
      passed[tests[t]] = Popcount(more);
      for (size_t k = 0; k < words; ++k) marks[k] &= more[k];
      left_over = Popcount(marks);
    }
    for (int64_t i; left_over > 0 && (i = order.pick(marks.data(), words)) >= 0; --left_over) {
      marks[static_cast<size_t>(i) / 64] &= ~(uint64_t{1} << (i % 64));
      // A place may take every pixel to turn away.
      if (poll(samples.size())) return {};
      if (matches(static_cast<size_t>(i), y)) return {at(static_cast<size_t>(i)), y};
    }
  }
  return {};
}

}  // namespace

vision::SearchResult FindPicture(const vision::PixelRows& pixels, const platform::Rect& region,
                                 const vision::RgbImage& picture, const std::array<uint8_t, 3>& tolerance,
                                 double similarity, int direction, const StopCheck& stop) {
  std::optional<platform::Rect> area = ClampRegion(region, pixels.width, pixels.height);
  if (!area || picture.empty()) return {};
  const int32_t w = picture.width, h = picture.height;
  if (w > area->right - area->left || h > area->bottom - area->top) return {};
  const int32_t left = area->left, top = area->top, last_x = area->right - w, last_y = area->bottom - h;
  const ScanOrder order(direction);
  const std::vector<Sample> samples = Samples(picture, tolerance);
  if (samples.empty()) {
    return {order.leftwards() ? last_x : left, order.row(0, top, last_y)};
  }
  const auto n = static_cast<int64_t>(samples.size());
  const int64_t allowed = AllowedFailures(similarity, n);
  if (allowed >= n) return {order.leftwards() ? last_x : left, order.row(0, top, last_y)};

  const auto count = static_cast<size_t>(last_x - left + 1);
  const size_t words = (count + 63) / 64;
  // Marks the places (bit i: place left + first + i) of `how_many` places
  // whose pixel of sample `s` matches.
  auto mark = [&](const Sample& s, size_t first, int32_t y, size_t how_many, uint64_t* into) {
    vision::MarkInRanges(pixels.at(left + static_cast<int32_t>(first) + s.dx, y + s.dy), how_many,
                         std::span(&s.range, 1), into);
  };
  auto at = [&](size_t i) { return left + static_cast<int32_t>(i); };
  StopPoll poll(stop);
  if (allowed == 0) return FindWhole(samples, count, words, top, last_y, order, poll, mark, [&](size_t i, int32_t y) {
    return std::all_of(samples.begin(), samples.end(),
                       [&](const Sample& s) { return s.range.contains(pixels.at(at(i) + s.dx, y + s.dy)); });
  }, at);

  // Some pixels may fail. Each row's places are first held against one
  // channel of the picture, in which a pixel that matches matches too:
  // most places fail there more often than allowed after not many more
  // pixels than that, and many places are held at once. The places left
  // are compared in all three channels.
  const int channel = QuickChannel(samples, tolerance);
  ChannelPlane plane(pixels, *area, channel);
  std::vector<ChannelSample> quick;
  quick.reserve(samples.size());
  for (const Sample& s : samples) {
    quick.emplace_back(static_cast<ptrdiff_t>(s.dy) * (area->right - left) + s.dx, s.range.low[channel],
                       s.range.high[channel]);
  }
  // The quick test looks at no more than four times as many pixels as may
  // fail: a place it has not turned away by then is left to the full
  // comparison, so a channel that tells little costs not much more than
  // that comparison alone.
  const std::span<const ChannelSample> quick_first =
      std::span(quick).first(std::min(quick.size(), static_cast<size_t>(allowed + 1) * 4));
  // About 2^20 pixels of the quick test between two looks at `stop`.
  const size_t chunk = std::max<size_t>(64, (size_t{1} << 20) / quick_first.size() / 64 * 64);
  auto fits = [&](size_t i, int32_t y) {
    int64_t failed = 0;
    for (const Sample& s : samples) {
      if (!s.range.contains(pixels.at(at(i) + s.dx, y + s.dy)) && ++failed > allowed) return false;
    }
    return true;
  };
  // Many places left: they count their failures pixel by pixel, 64 at a
  // time, until every one has failed too often.
  std::vector<uint64_t> alive(words), marks(words);
  std::vector<FailureCounters> failures(words, FailureCounters(allowed + 1));
  auto narrow = [&](int32_t y) {
    for (FailureCounters& f : failures) f.reset();
    size_t low = 0, high = words;  // the words with places alive
    for (const Sample& s : samples) {
      while (low < high && !alive[low]) ++low;
      while (high > low && !alive[high - 1]) --high;
      if (low == high) break;
      size_t how_many = std::min(count, high * 64) - low * 64;
      if (poll(how_many)) return false;
      mark(s, low * 64, y, how_many, marks.data());
      for (size_t k = low; k < high; ++k) alive[k] &= ~failures[k].add(alive[k] & ~marks[k - low]);
    }
    return true;
  };
  for (int32_t step = 0; step <= last_y - top; ++step) {
    int32_t y = order.row(step, top, last_y);
    const uint8_t* row = plane.rows(y, h);
    std::fill(alive.begin(), alive.end(), 0);
    for (size_t first = 0; first < count; first += chunk) {
      size_t end = std::min(count, first + chunk);
      if (poll((end - first) * quick_first.size())) return {};
      MarkFewMismatches(row, first, end, quick_first, allowed, alive.data());
    }
    size_t left_over = Popcount(alive);
    if (left_over > count / 16) {
      if (!narrow(y)) return {};
      int64_t i = order.pick(alive.data(), words);
      if (i >= 0) return {at(static_cast<size_t>(i)), y};
      continue;
    }
    // Few places left: each compared on its own, in the search's order.
    for (int64_t i; left_over > 0 && (i = order.pick(alive.data(), words)) >= 0; --left_over) {
      alive[static_cast<size_t>(i) / 64] &= ~(uint64_t{1} << (i % 64));
      if (poll(samples.size())) return {};
      if (fits(static_cast<size_t>(i), y)) return {at(static_cast<size_t>(i)), y};
    }
  }
  return {};
}

}  // namespace quillon::plugins
