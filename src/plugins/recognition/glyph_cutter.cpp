#include "plugins/recognition/glyph_cutter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <optional>

#include "core/rows/params.h"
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
// Noise lines: at most two pixels thin, at least this long (or a fifth of
// the picture's longer side), at most this many in a picture.
constexpr uint8_t kThinLine = 2;
constexpr int32_t kLeastLine = 20;
constexpr size_t kMostLines = 8;
constexpr size_t kMostPeaks = 32;
constexpr double kBeside = 1.5;
constexpr double kOnLine = 0.75;
constexpr size_t kAngles = 180;
// A picture with more thin pixels than this (a screenful of small text) is
// not searched for lines.
constexpr size_t kMostThinPixels = 20000;
// More components than this (a whole screen of text, say) keep the largest.
constexpr size_t kMaxComponents = 2000;

struct InkMap {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> ink;
  // 1 where a pixel is no ink but not quite background either (a light
  // line, say); empty when the ink is told by colours.
  std::vector<uint8_t> faint;
  uint8_t& at(int32_t x, int32_t y) {
    return ink[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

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

// A line in the background's colour drawn across a character cuts its
// strokes with a gap one pixel wide: such gaps are closed again.
void BridgeGaps(InkMap& map) {
  std::vector<uint8_t> before = map.ink;
  auto ink = [&](int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < map.width && y < map.height &&
           before[static_cast<size_t>(y) * static_cast<size_t>(map.width) + static_cast<size_t>(x)] != 0;
  };
  for (int32_t y = 0; y < map.height; ++y) {
    for (int32_t x = 0; x < map.width; ++x) {
      if (ink(x, y)) continue;
      if ((ink(x, y - 1) && ink(x, y + 1)) || (ink(x - 1, y) && ink(x + 1, y)) ||
          (ink(x - 1, y - 1) && ink(x + 1, y + 1)) || (ink(x + 1, y - 1) && ink(x - 1, y + 1))) {
        map.at(x, y) = 1;
      }
    }
  }
}

// The length of the run of ink through each pixel, along rows (`step` 1)
// or columns (`step` width); 0 off the ink, at most 255.
std::vector<uint8_t> Runs(const InkMap& map, bool along_columns) {
  std::vector<uint8_t> runs(map.ink.size(), 0);
  int32_t lines = along_columns ? map.width : map.height, length = along_columns ? map.height : map.width;
  size_t step = along_columns ? static_cast<size_t>(map.width) : 1;
  size_t line_step = along_columns ? 1 : static_cast<size_t>(map.width);
  for (int32_t line = 0; line < lines; ++line) {
    size_t start = static_cast<size_t>(line) * line_step;
    int32_t at = 0;
    while (at < length) {
      if (!map.ink[start + static_cast<size_t>(at) * step]) {
        ++at;
        continue;
      }
      int32_t end = at;
      while (end < length && map.ink[start + static_cast<size_t>(end) * step]) ++end;
      uint8_t run = static_cast<uint8_t>(std::min(end - at, 255));
      for (int32_t k = at; k < end; ++k) runs[start + static_cast<size_t>(k) * step] = run;
      at = end;
    }
  }
  return runs;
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

// A straight line: y = a + b * x for x in [from, to] when it runs more
// across than down ("flat"), else x = a + b * y for y in [from, to].
struct StraightLine {
  bool flat;
  double a, b;
  int32_t from, to;
};

struct Point {
  int32_t x, y;
};

// The least-squares line through points, flat or not.
std::optional<StraightLine> FitLine(const std::vector<Point>& points, bool flat) {
  double n = 0, su = 0, sv = 0, suu = 0, suv = 0;
  int32_t from = INT32_MAX, to = INT32_MIN;
  for (const Point& p : points) {
    double u = flat ? p.x : p.y, v = flat ? p.y : p.x;
    n += 1, su += u, sv += v, suu += u * u, suv += u * v;
    from = std::min(from, static_cast<int32_t>(u)), to = std::max(to, static_cast<int32_t>(u));
  }
  double spread = n * suu - su * su;
  if (n < 2 || spread <= 0) return std::nullopt;
  double b = (n * suv - su * sv) / spread;
  return StraightLine{flat, (sv - b * su) / n, b, from, to};
}

// Straight lines one or two pixels thin drawn across the text (a common
// kind of noise) are found among the thin pixels (a Hough transform) and
// taken out. Where such a line crosses a stroke, the stroke keeps the
// pixels that have its ink on both sides of the line. Only long, unbroken
// paths count as lines: the bars of characters in a row stand apart.
void RemoveStraightLines(InkMap& map) {
  const int32_t least = std::max<int32_t>(kLeastLine, std::max(map.width, map.height) / 5);
  // Lines are looked for among ink and faint pixels alike: a light line
  // leaves gaps in the strokes it crosses, and those are closed again.
  InkMap seen{map.width, map.height, map.ink, {}};
  for (size_t i = 0; i < map.faint.size(); ++i) seen.ink[i] |= map.faint[i];
  std::vector<uint8_t> across = Runs(seen, false), down = Runs(seen, true);
  std::vector<Point> thin;
  for (int32_t y = 0; y < map.height; ++y) {
    for (int32_t x = 0; x < map.width; ++x) {
      size_t i = static_cast<size_t>(y) * static_cast<size_t>(map.width) + static_cast<size_t>(x);
      if (seen.ink[i] && std::min(across[i], down[i]) <= kThinLine) thin.push_back({x, y});
    }
  }
  if (thin.size() < static_cast<size_t>(least) || thin.size() > kMostThinPixels) return;

  // The directions, their cosine and sine also in fixed point (16 bits of
  // fraction) for the votes, which are many.
  struct Turn {
    double c, s;
    int64_t fixed_c, fixed_s;
  };
  static const auto kTurns = [] {
    std::array<Turn, kAngles> out{};
    for (size_t k = 0; k < kAngles; ++k) {
      double angle = static_cast<double>(k) * 3.14159265358979323846 / kAngles;
      out[k] = {std::cos(angle), std::sin(angle), std::llround(std::cos(angle) * 65536),
                std::llround(std::sin(angle) * 65536)};
    }
    return out;
  }();
  const int32_t reach = static_cast<int32_t>(std::ceil(std::hypot(map.width, map.height))) + 1;
  const size_t distances = static_cast<size_t>(2 * reach + 1);
  // At most kMostThinPixels votes fall into one bin.
  static_assert(kMostThinPixels <= std::numeric_limits<int16_t>::max());
  std::vector<int16_t> votes(kAngles * distances, 0);
  // Votes only fall after the first round: the bins that can be a peak are
  // those that reach `least` in it, and only they are searched, in order.
  std::vector<size_t> candidates;
  auto vote = [&](const Point& p, int step) {
    // Rounded to the nearest distance; the offset keeps the sum positive.
    const int64_t base = (int64_t{reach} << 16) + (1 << 15);
    int16_t* row = votes.data();
    for (size_t k = 0; k < kAngles; ++k, row += distances) {
      auto d = static_cast<size_t>((p.x * kTurns[k].fixed_c + p.y * kTurns[k].fixed_s + base) >> 16);
      row[d] = static_cast<int16_t>(row[d] + step);
      if (step > 0 && row[d] == least) candidates.push_back(static_cast<size_t>(row - votes.data()) + d);
    }
  };
  for (const Point& p : thin) vote(p, 1);
  std::sort(candidates.begin(), candidates.end());
  std::vector<uint8_t> used(thin.size(), 0);
  // 1: on a flat line, 2: on a steep one.
  std::vector<uint8_t> on_line(map.ink.size(), 0);
  auto ink = [&](int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < map.width && y < map.height &&
           seen.ink[static_cast<size_t>(y) * static_cast<size_t>(map.width) + static_cast<size_t>(x)] != 0;
  };
  auto highest = [&] {
    size_t best = candidates.front();
    for (size_t i : candidates) {
      if (votes[i] > votes[best]) best = i;
    }
    return votes.begin() + static_cast<std::ptrdiff_t>(best);
  };
  for (size_t found = 0, peaks = 0; !candidates.empty() && found < kMostLines && peaks < kMostPeaks; ++peaks) {
    auto peak = highest();
    if (*peak < least) break;
    size_t bin = static_cast<size_t>(peak - votes.begin());
    double c = kTurns[bin / distances].c, s = kTurns[bin / distances].s;
    double d = static_cast<double>(bin % distances) - reach;
    std::vector<size_t> near;
    std::vector<Point> points;
    for (size_t i = 0; i < thin.size(); ++i) {
      if (!used[i] && std::abs(thin[i].x * c + thin[i].y * s - d) <= 1.5) near.push_back(i), points.push_back(thin[i]);
    }
    bool flat = std::abs(s) >= std::abs(c);
    std::optional<StraightLine> line = FitLine(points, flat);
    // Fitted again to the points right on it: a stray pixel nearby must not
    // tilt it by half a pixel.
    for (int round = 0; round < 2 && line; ++round) {
      std::vector<Point> on;
      for (const Point& p : points) {
        double u = flat ? p.x : p.y, v = flat ? p.y : p.x;
        if (std::abs(line->a + line->b * u - v) <= kOnLine) on.push_back(p);
      }
      std::optional<StraightLine> better = FitLine(on, flat);
      if (!better) break;
      better->from = line->from, better->to = line->to;
      line = better;
    }
    // Along the line, nearly every step must meet ink: a path, not a row of
    // separate strokes.
    int32_t met = 0;
    if (line) {
      for (int32_t u = line->from; u <= line->to; ++u) {
        double v = line->a + line->b * u;
        auto at = static_cast<int32_t>(std::lround(v));
        bool hit = false;
        for (int32_t k = at - 1; k <= at + 1 && !hit; ++k) hit = line->flat ? ink(u, k) : ink(k, u);
        met += hit;
      }
    }
    bool real = line && line->to - line->from + 1 >= least && met * 10 >= (line->to - line->from + 1) * 9;
    *peak = 0;
    if (real) {
      ++found;
      // The line is one pixel thin: at each step, the pixel nearest to it,
      // or when that is no ink, the next nearest; and the thin pixels right
      // beside it (a second line running alongside), but no stroke.
      for (int32_t u = line->from; u <= line->to; ++u) {
        double v = line->a + line->b * u;
        auto k = static_cast<int32_t>(std::lround(v));
        auto mark = [&](int32_t at, bool thin_only) {
          int32_t x = line->flat ? u : at, y = line->flat ? at : u;
          if (!ink(x, y)) return false;
          size_t i = static_cast<size_t>(y) * static_cast<size_t>(map.width) + static_cast<size_t>(x);
          if (thin_only && std::min(across[i], down[i]) > kThinLine) return false;
          on_line[i] = line->flat ? 1 : 2;
          return true;
        };
        if (!mark(k, false)) mark(k > v ? k - 1 : k + 1, false);
        for (int32_t side : {k - 1, k + 1}) {
          if (std::abs(side - v) <= kBeside) mark(side, true);
        }
      }
    }
    for (size_t i : near) {
      if (real && !on_line[static_cast<size_t>(thin[i].y) * static_cast<size_t>(map.width) + static_cast<size_t>(thin[i].x)]) continue;
      used[i] = 1;
      vote(thin[i], -1);
    }
  }
  // A pixel of a line stays ink where the nearest pixels off the line on
  // both sides of it are ink: a stroke the line crosses.
  InkMap before = map;
  for (int32_t y = 0; y < map.height; ++y) {
    for (int32_t x = 0; x < map.width; ++x) {
      uint8_t kind = on_line[static_cast<size_t>(y) * static_cast<size_t>(map.width) + static_cast<size_t>(x)];
      if (!kind) continue;
      int32_t dx = kind == 1 ? 0 : 1, dy = kind == 1 ? 1 : 0;
      auto side = [&](int32_t sign) {
        for (int32_t k = 1; k <= 3; ++k) {
          int32_t nx = x + sign * k * dx, ny = y + sign * k * dy;
          if (nx < 0 || ny < 0 || nx >= map.width || ny >= map.height) return false;
          if (!on_line[static_cast<size_t>(ny) * static_cast<size_t>(map.width) + static_cast<size_t>(nx)]) return before.at(nx, ny) != 0;
        }
        return false;
      };
      map.at(x, y) = side(-1) && side(1) ? 1 : 0;
    }
  }
}

// Lines and dots one or two pixels thin are noise when the characters'
// strokes are clearly thicker: straight lines are taken out whole, and then
// every pixel whose run of ink is one pixel both along its row and along its
// column, being no part of a stroke. Bumps on a stroke's edge go with them,
// alike in samples and in what is read. Strokes two pixels thin stay: the
// hairlines and serifs of many fonts are that thin beside thicker stems.
// Fonts with thin strokes are left as they are.
void RemoveThinNoise(InkMap& map) {
  std::vector<uint8_t> across = Runs(map, false), down = Runs(map, true);
  int32_t stroke = StrokeWidth(across, down);
  if (stroke < 3) return;
  RemoveStraightLines(map);
  across = Runs(map, false);
  down = Runs(map, true);
  for (size_t i = 0; i < map.ink.size(); ++i) {
    if (map.ink[i] && std::min(across[i], down[i]) <= 1) map.ink[i] = 0;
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
  RemoveThinNoise(map);
  BridgeGaps(map);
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
