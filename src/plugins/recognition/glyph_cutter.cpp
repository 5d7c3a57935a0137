#include "plugins/recognition/glyph_cutter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <optional>

#include "core/rows/params.h"
#include "plugins/recognition/ink_map.h"
#include "plugins/recognition/straight_lines.h"
#include "plugins/dm/colour_description.h"

namespace quillon::plugins::recognition {
namespace {

// Below this distance from the background nothing is ink, however the
// threshold falls: a plain background has no characters.
constexpr int kMinInkDistance = 40;
// A part this much smaller than the largest is what the cleaning left of a
// noise line or dot; it is dropped before parts are put together.
constexpr double kCrumbArea = 0.05;
// A piece much smaller than the largest, and much lower than the tallest,
// is a noise blot, not a character.
constexpr double kNoiseHeight = 0.4;
constexpr double kNoiseArea = 0.2;
// Beyond this distance from the background a pixel that is no ink may
// still be part of a light noise line.
constexpr int kFaintDistance = 16;
// How far around a pixel the ink that sets its threshold is looked for.
constexpr int32_t kNearby = 3;
// A speck in a thin font: a part of ink of at most this many pixels.
constexpr uint32_t kSpeck = 4;
// More components than this (a whole screen of text, say) keep the largest.
constexpr size_t kMaxComponents = 2000;


uint8_t Median(std::vector<uint8_t>& values) {
  if (values.empty()) return 0;
  auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The threshold that best parts a histogram in two (Otsu's).
int OtsuThreshold(const std::array<uint32_t, 256>& histogram) {
  double total = 0, sum = 0;
  for (int i = 0; i < 256; ++i) {
    total += histogram[static_cast<size_t>(i)];
    sum += static_cast<double>(i) * histogram[static_cast<size_t>(i)];
  }
  double below = 0, below_sum = 0, best = -1;
  int threshold = 0;
  for (int t = 0; t < 256; ++t) {
    below += histogram[static_cast<size_t>(t)];
    below_sum += static_cast<double>(t) * histogram[static_cast<size_t>(t)];
    double above = total - below;
    if (below == 0 || above == 0) continue;
    double mean_below = below_sum / below, mean_above = (sum - below_sum) / above;
    double between = below * above * (mean_below - mean_above) * (mean_below - mean_above);
    if (between > best) best = between, threshold = t;
  }
  return threshold;
}

// The largest value within `radius` of each pixel (a square around it).
std::vector<uint8_t> NearbyMaximum(const std::vector<uint8_t>& values, int32_t width, int32_t height, int32_t radius) {
  std::vector<uint8_t> rows(values.size()), out(values.size());
  auto index = [width](int32_t x, int32_t y) { return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x); };
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t m = 0;
      for (int32_t k = std::max(x - radius, 0); k <= std::min(x + radius, width - 1); ++k) m = std::max(m, values[index(k, y)]);
      rows[index(x, y)] = m;
    }
  }
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t m = 0;
      for (int32_t k = std::max(y - radius, 0); k <= std::min(y + radius, height - 1); ++k) m = std::max(m, rows[index(x, k)]);
      out[index(x, y)] = m;
    }
  }
  return out;
}

InkMap Binarise(const vision::RgbImage& image, const std::vector<InkColour>& colours) {
  InkMap map{image.width, image.height, std::vector<uint8_t>(image.pixels.size() / 3, 0), {}};
  const uint8_t* p = image.pixels.data();
  if (!colours.empty()) {
    for (size_t i = 0; i < map.ink.size(); ++i, p += 3) {
      for (const InkColour& c : colours) {
        if (std::abs(p[2] - c.r) <= c.dr && std::abs(p[1] - c.g) <= c.dg && std::abs(p[0] - c.b) <= c.db) {
          map.ink[i] = 1;
          break;
        }
      }
    }
    return map;
  }
  // The background is the colour most of the border has; ink is whatever
  // lies clearly far from it, whatever its colour.
  std::array<std::vector<uint8_t>, 3> border;
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      if (y != 0 && y != image.height - 1 && x != 0 && x != image.width - 1) continue;
      for (size_t c = 0; c < 3; ++c) border[c].push_back(image.at(x, y)[c]);
    }
  }
  std::array<int, 3> background{Median(border[0]), Median(border[1]), Median(border[2])};
  std::vector<uint8_t> distance(map.ink.size());
  std::array<uint32_t, 256> histogram{};
  for (size_t i = 0; i < distance.size(); ++i, p += 3) {
    int d = std::max({std::abs(p[0] - background[0]), std::abs(p[1] - background[1]), std::abs(p[2] - background[2])});
    distance[i] = static_cast<uint8_t>(d);
    ++histogram[static_cast<size_t>(d)];
  }
  // One threshold for the whole picture loses characters drawn much
  // lighter than the others: where the ink nearby is faint, the threshold
  // falls with it. It lies at a quarter of the strongest ink nearby (at most
  // half of the picture's own threshold): the hairlines of thin fonts, drawn
  // in half-tones, stay whole rather than falling apart into pieces.
  int threshold = OtsuThreshold(histogram);
  std::vector<uint8_t> nearby = NearbyMaximum(distance, map.width, map.height, kNearby);
  map.faint.assign(distance.size(), 0);
  for (size_t i = 0; i < distance.size(); ++i) {
    int local = std::max(kMinInkDistance, std::min(threshold, nearby[i] / 2) / 2);
    map.ink[i] = distance[i] > local ? 1 : 0;
    map.faint[i] = !map.ink[i] && distance[i] > kFaintDistance ? 1 : 0;
  }
  return map;
}

// Each pixel of ink numbered by the part of ink (pixels touching, also at
// a corner) it belongs to, from 1; 0 off the ink.
std::vector<uint32_t> PartNumbers(const std::vector<uint8_t>& ink, int32_t width, int32_t height) {
  std::vector<uint32_t> out(ink.size(), 0), stack;
  uint32_t next = 0;
  for (size_t start = 0; start < ink.size(); ++start) {
    if (!ink[start] || out[start]) continue;
    out[start] = ++next;
    stack.push_back(static_cast<uint32_t>(start));
    while (!stack.empty()) {
      uint32_t i = stack.back();
      stack.pop_back();
      int32_t px = static_cast<int32_t>(i % static_cast<uint32_t>(width)), py = static_cast<int32_t>(i / static_cast<uint32_t>(width));
      for (int32_t ny = std::max(py - 1, 0); ny <= std::min(py + 1, height - 1); ++ny) {
        for (int32_t nx = std::max(px - 1, 0); nx <= std::min(px + 1, width - 1); ++nx) {
          size_t n = static_cast<size_t>(ny) * static_cast<size_t>(width) + static_cast<size_t>(nx);
          if (ink[n] && !out[n]) out[n] = next, stack.push_back(static_cast<uint32_t>(n));
        }
      }
    }
  }
  return out;
}

// A line in the background's colour drawn across a character cuts its
// strokes with a gap one pixel wide: such gaps are closed again. A gap
// across a slant between two parts of ink is closed where something was
// drawn in it (a line the cleaning took out), or where a stroke goes on
// alike on both sides of it (its runs of ink along the rows and along the
// columns alike): the end of a bar a pixel short of the next character's
// stem (the foot of an "L" before another "L") stays apart. `drawn`: 1 where
// the picture had ink or faint ink before the cleaning.
void BridgeGaps(InkMap& map, const std::vector<uint8_t>& drawn) {
  std::vector<uint8_t> before = map.ink;
  const std::vector<uint8_t> across = Runs(map, false), down = Runs(map, true);
  const std::vector<uint32_t> parts = PartNumbers(before, map.width, map.height);
  auto at = [&](int32_t x, int32_t y) { return static_cast<size_t>(y) * static_cast<size_t>(map.width) + static_cast<size_t>(x); };
  auto ink = [&](int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < map.width && y < map.height && before[at(x, y)] != 0;
  };
  auto alike = [](uint8_t a, uint8_t b) { return std::max(a, b) <= 2 * std::min(a, b); };
  auto slant = [&](int32_t x, int32_t y, int32_t dx) {
    if (!ink(x - dx, y - 1) || !ink(x + dx, y + 1)) return false;
    size_t a = at(x - dx, y - 1), b = at(x + dx, y + 1);
    return drawn[at(x, y)] || parts[a] == parts[b] || (alike(across[a], across[b]) && alike(down[a], down[b]));
  };
  for (int32_t y = 0; y < map.height; ++y) {
    for (int32_t x = 0; x < map.width; ++x) {
      if (ink(x, y)) continue;
      if ((ink(x, y - 1) && ink(x, y + 1)) || (ink(x - 1, y) && ink(x + 1, y)) || slant(x, y, 1) || slant(x, y, -1)) {
        map.at(x, y) = 1;
      }
    }
  }
}

// The usual width of the strokes: the middle, over the ink pixels, of the
// shorter of the runs of ink through each pixel along its row and along its
// column; 0 without ink. Counted per pixel and across both directions, it
// is the same for a row of "E"s (whose bars make long runs along the rows)
// as for a row of "1"s: each character's strokes are judged alike whatever
// its neighbours are.
int32_t StrokeWidth(const std::vector<uint8_t>& across, const std::vector<uint8_t>& down) {
  std::array<uint32_t, 256> counts{};
  size_t total = 0;
  for (size_t i = 0; i < across.size(); ++i) {
    if (across[i] == 0) continue;
    ++counts[std::min(across[i], down[i])];
    ++total;
  }
  if (total == 0) return 0;
  size_t seen = 0;
  for (size_t length = 1; length < counts.size(); ++length) {
    seen += counts[length];
    if (seen * 2 > total) return static_cast<int32_t>(length);
  }
  return 255;
}

// Lines and dots one pixel thin are noise when the characters' strokes are
// thicker: straight lines are taken out whole, and then the dots. Where the
// strokes are clearly thicker (four pixels and more), every pixel whose run
// of ink is one pixel both along its row and along its column goes, being
// no part of a stroke, and bumps on a stroke's edge with it, alike in
// samples and in what is read. Thinner fonts keep their one pixel
// hairlines (the arcs of a serif "0", the slanting arm of a "K"): only
// specks of a few pixels with runs of at most two each way go, and single
// pixels standing out of a stroke's edge. Fonts
// whose strokes are one pixel thin are left as they are.
void RemoveThinNoise(InkMap& map) {
  std::vector<uint8_t> across = Runs(map, false), down = Runs(map, true);
  const int32_t stroke = StrokeWidth(across, down);
  if (stroke < 2) return;
  RemoveStraightLines(map);
  across = Runs(map, false);
  down = Runs(map, true);
  const bool bold = stroke >= 4;
  InkMap before = map;
  auto ink = [&](int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < map.width && y < map.height &&
           before.ink[static_cast<size_t>(y) * static_cast<size_t>(map.width) + static_cast<size_t>(x)] != 0;
  };
  // Ink in the three pixels next to (x, y) one step (dx, dy) away.
  auto beside = [&](int32_t x, int32_t y, int32_t dx, int32_t dy) {
    return ink(x + dx - dy, y + dy - dx) || ink(x + dx, y + dy) || ink(x + dx + dy, y + dy + dx);
  };
  // The pixels with short runs each way, in parts: a speck is a small
  // part of them, alone or beside a stroke. A slanting hairline's pixels
  // make a long chain of them, or a short one between two thicker pieces
  // of its stroke, which hold it on two sides.
  std::vector<uint8_t> speck;
  if (!bold) {
    std::vector<uint8_t> short_runs(before.ink.size(), 0);
    for (size_t i = 0; i < short_runs.size(); ++i) short_runs[i] = before.ink[i] && std::max(across[i], down[i]) <= 2;
    std::vector<uint32_t> parts = PartNumbers(short_runs, map.width, map.height);
    std::vector<std::vector<uint32_t>> pixels;
    for (size_t i = 0; i < parts.size(); ++i) {
      if (!parts[i]) continue;
      if (parts[i] >= pixels.size()) pixels.resize(parts[i] + 1);
      if (pixels[parts[i]].size() <= kSpeck) pixels[parts[i]].push_back(static_cast<uint32_t>(i));
    }
    speck.assign(pixels.size(), 0);
    for (size_t p = 1; p < pixels.size(); ++p) {
      if (pixels[p].size() > kSpeck) continue;
      // The other ink around the part, and whether it lies all together.
      std::vector<std::pair<int32_t, int32_t>> around;
      for (uint32_t i : pixels[p]) {
        int32_t px = static_cast<int32_t>(i % static_cast<uint32_t>(map.width)), py = static_cast<int32_t>(i / static_cast<uint32_t>(map.width));
        for (int32_t ny = py - 1; ny <= py + 1; ++ny) {
          for (int32_t nx = px - 1; nx <= px + 1; ++nx) {
            if (!ink(nx, ny) || short_runs[static_cast<size_t>(ny) * static_cast<size_t>(map.width) + static_cast<size_t>(nx)]) continue;
            if (std::find(around.begin(), around.end(), std::make_pair(nx, ny)) == around.end()) around.emplace_back(nx, ny);
          }
        }
      }
      std::vector<uint8_t> reached(around.size(), 0);
      std::vector<size_t> todo;
      if (!around.empty()) reached[0] = 1, todo.push_back(0);
      while (!todo.empty()) {
        size_t k = todo.back();
        todo.pop_back();
        for (size_t m = 0; m < around.size(); ++m) {
          if (reached[m] || std::abs(around[m].first - around[k].first) > 1 || std::abs(around[m].second - around[k].second) > 1) continue;
          reached[m] = 1, todo.push_back(m);
        }
      }
      speck[p] = std::find(reached.begin(), reached.end(), 0) == reached.end();
    }
    for (size_t i = 0; i < parts.size(); ++i) short_runs[i] = parts[i] && speck[parts[i]];
    speck = std::move(short_runs);
  }
  for (int32_t y = 0; y < map.height; ++y) {
    for (int32_t x = 0; x < map.width; ++x) {
      size_t i = static_cast<size_t>(y) * static_cast<size_t>(map.width) + static_cast<size_t>(x);
      if (!before.ink[i]) continue;
      if (bold ? std::min(across[i], down[i]) <= 1 : speck[i] != 0) {
        map.ink[i] = 0;
        continue;
      }
      if (bold) continue;
      // A pixel standing out of the edge of a thin stroke (a speck that
      // fell beside it) has ink on one side of it only; a hairline's pixels
      // have it on both.
      bool bump = (across[i] == 1 && beside(x, y, 0, -1) != beside(x, y, 0, 1)) ||
                  (down[i] == 1 && beside(x, y, -1, 0) != beside(x, y, 1, 0));
      if (bump) map.ink[i] = 0;
    }
  }
}

struct Component {
  int32_t left, top, right, bottom;  // right and bottom inclusive
  std::vector<uint32_t> pixels;      // indices into the map
  int32_t width() const { return right - left + 1; }
  int32_t height() const { return bottom - top + 1; }
  void absorb(Component& other) {
    left = std::min(left, other.left), top = std::min(top, other.top);
    right = std::max(right, other.right), bottom = std::max(bottom, other.bottom);
    pixels.insert(pixels.end(), other.pixels.begin(), other.pixels.end());
    other.pixels.clear();
  }
};

std::vector<Component> Components(InkMap& map) {
  std::vector<Component> out;
  std::vector<uint32_t> stack;
  for (int32_t y = 0; y < map.height; ++y) {
    for (int32_t x = 0; x < map.width; ++x) {
      if (map.at(x, y) != 1) continue;
      Component c{x, y, x, y, {}};
      map.at(x, y) = 2;
      stack.push_back(static_cast<uint32_t>(y) * static_cast<uint32_t>(map.width) + static_cast<uint32_t>(x));
      while (!stack.empty()) {
        uint32_t i = stack.back();
        stack.pop_back();
        c.pixels.push_back(i);
        int32_t px = static_cast<int32_t>(i % static_cast<uint32_t>(map.width));
        int32_t py = static_cast<int32_t>(i / static_cast<uint32_t>(map.width));
        c.left = std::min(c.left, px), c.right = std::max(c.right, px);
        c.top = std::min(c.top, py), c.bottom = std::max(c.bottom, py);
        for (int32_t ny = std::max(py - 1, 0); ny <= std::min(py + 1, map.height - 1); ++ny) {
          for (int32_t nx = std::max(px - 1, 0); nx <= std::min(px + 1, map.width - 1); ++nx) {
            if (map.at(nx, ny) != 1) continue;
            map.at(nx, ny) = 2;
            stack.push_back(static_cast<uint32_t>(ny) * static_cast<uint32_t>(map.width) + static_cast<uint32_t>(nx));
          }
        }
      }
      out.push_back(std::move(c));
    }
  }
  return out;
}

int32_t Overlap(const Component& a, const Component& b) {
  return std::min(a.right, b.right) - std::max(a.left, b.left) + 1;
}

}  // namespace

std::optional<std::vector<InkColour>> ParseInkColours(std::string_view description) {
  std::vector<InkColour> out;
  if (description.empty()) return out;
  std::optional<std::vector<ColourPair>> pairs = ReadColourPairs(description);
  if (!pairs) return std::nullopt;
  for (const ColourPair& p : *pairs) {
    out.push_back({p.colour[0], p.colour[1], p.colour[2], p.deviation[0], p.deviation[1], p.deviation[2]});
  }
  return out;
}

Piece Piece::columns(int32_t from, int32_t to) const {
  from = std::clamp(from, 0, width), to = std::clamp(to, from, width);
  int32_t l = to, r = from - 1, t = height, b = -1;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = from; x < to; ++x) {
      if (!ink(x, y)) continue;
      l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
    }
  }
  Piece out;
  if (r < l) return out;
  out.left = left + l, out.top = top + t, out.width = r - l + 1, out.height = b - t + 1;
  out.mask.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (int32_t y = 0; y < out.height; ++y) {
    for (int32_t x = 0; x < out.width; ++x) {
      out.mask[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] = ink(x + l, y + t);
    }
  }
  return out;
}

std::vector<int32_t> Piece::projection() const {
  std::vector<int32_t> out(static_cast<size_t>(width), 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) out[static_cast<size_t>(x)] += ink(x, y);
  }
  return out;
}

std::vector<Piece> CutPieces(const vision::RgbImage& image, const std::vector<InkColour>& colours) {
  if (image.width <= 0 || image.height <= 0) return {};
  InkMap map = Binarise(image, colours);
  std::vector<uint8_t> drawn = map.ink;
  for (size_t i = 0; i < map.faint.size(); ++i) drawn[i] |= map.faint[i];
  RemoveThinNoise(map);
  BridgeGaps(map, drawn);
  std::vector<Component> parts = Components(map);
  if (parts.empty()) return {};
  std::sort(parts.begin(), parts.end(), [](const Component& a, const Component& b) {
    return a.pixels.size() > b.pixels.size();
  });
  if (parts.size() > kMaxComponents) parts.resize(kMaxComponents);
  size_t crumb = static_cast<size_t>(kCrumbArea * static_cast<double>(parts.front().pixels.size()));
  while (parts.size() > 1 && parts.back().pixels.size() < crumb) parts.pop_back();

  // A part lying mostly over or under a larger one belongs to the same
  // character (the dot of an "i", a stroke broken by the cleaning).
  for (size_t i = 1; i < parts.size(); ++i) {
    size_t best = i;
    int32_t best_overlap = 0;
    for (size_t k = 0; k < i; ++k) {
      if (parts[k].pixels.empty()) continue;
      int32_t overlap = Overlap(parts[i], parts[k]);
      if (overlap * 2 >= parts[i].width() && overlap > best_overlap) best = k, best_overlap = overlap;
    }
    if (best != i) parts[best].absorb(parts[i]);
  }
  size_t largest = 0;
  int32_t tallest = 0;
  for (const Component& c : parts) largest = std::max(largest, c.pixels.size()), tallest = std::max(tallest, c.height());

  std::vector<Piece> out;
  for (const Component& c : parts) {
    if (c.pixels.empty()) continue;
    bool small = static_cast<double>(c.pixels.size()) < kNoiseArea * static_cast<double>(largest);
    bool low = static_cast<double>(c.height()) < kNoiseHeight * tallest;
    if (small && low) continue;
    Piece piece{c.left, c.top, c.width(), c.height(), {}};
    piece.mask.assign(static_cast<size_t>(piece.width) * static_cast<size_t>(piece.height), 0);
    for (uint32_t i : c.pixels) {
      int32_t x = static_cast<int32_t>(i % static_cast<uint32_t>(map.width)) - c.left;
      int32_t y = static_cast<int32_t>(i / static_cast<uint32_t>(map.width)) - c.top;
      piece.mask[static_cast<size_t>(y) * static_cast<size_t>(piece.width) + static_cast<size_t>(x)] = 1;
    }
    out.push_back(std::move(piece));
  }
  std::sort(out.begin(), out.end(), [](const Piece& a, const Piece& b) {
    return a.left != b.left ? a.left < b.left : a.top < b.top;
  });
  return out;
}

int32_t WeakestColumn(const Piece& piece, int32_t from, int32_t to, int32_t aim) {
  std::vector<int32_t> ink = piece.projection();
  from = std::clamp(from, 1, std::max(piece.width - 1, 1));
  to = std::clamp(to, from + 1, std::max(piece.width, from + 1));
  int32_t best = std::clamp(aim, from, to - 1);
  for (int32_t x = from; x < to && x < piece.width; ++x) {
    int32_t v = ink[static_cast<size_t>(x)], b = ink[static_cast<size_t>(best)];
    if (v < b || (v == b && std::abs(x - aim) < std::abs(best - aim))) best = x;
  }
  return best;
}

}  // namespace quillon::plugins::recognition
