#include "plugins/dm/text_search.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "core/rows/row_texts.h"
#include "plugins/dm/failure_counters.h"
#include "plugins/dm/search_area.h"

namespace quillon::plugins {
namespace {

// A glyph made ready to compare: its rows in the order to compare them
// (most ink first, so a wrong place shows soon), its pixels in that order
// with each row's ink first, and how many of its pixels may differ.
struct Pattern {
  struct Pixel {
    int32_t x, y;
    bool ink;
  };
  const Glyph* glyph;
  std::vector<int32_t> rows;
  std::vector<Pixel> pixels;
  int64_t allowed;

  Pattern(const Glyph* g, double similarity) : glyph(g) {
    for (int32_t y = 0; y < g->height(); ++y) rows.push_back(y);
    auto ink = [g](int32_t y) {
      int32_t count = 0;
      for (int32_t k = 0; k < g->words(); ++k) count += std::popcount(g->row(y)[k]);
      return count;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](int32_t a, int32_t b) { return ink(a) > ink(b); });
    for (int32_t y : rows) {
      for (bool inked : {true, false}) {
        for (int32_t x = 0; x < g->width(); ++x) {
          if (g->ink(x, y) == inked) pixels.push_back({x, y, inked});
        }
      }
    }
    allowed = AllowedFailures(similarity, int64_t{g->width()} * g->height());
  }

  // The most columns between this glyph and the next.
  int32_t gapAfter() const { return std::max(2, glyph->height() / 2); }

  // The places x0 to x0 + 63 of row y (bit i for x0 + i) where the glyph
  // matches: 64 places compared at once, pixel by pixel, until none is
  // left.
  uint64_t places(const InkImage& image, int32_t x0, int32_t y) const {
    const int32_t last = image.width() - glyph->width();
    if (x0 > last || y + glyph->height() > image.height()) return 0;
    const int32_t n = std::min(64, last - x0 + 1);
    uint64_t alive = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    if (allowed == 0) {
      for (const Pixel& p : pixels) {
        uint64_t bits = image.bitsAt(x0 + p.x, y + p.y);
        if (!(alive &= p.ink ? bits : ~bits)) break;
      }
      return alive;
    }
    FailureCounters failures(allowed + 1);
    for (const Pixel& p : pixels) {
      uint64_t bits = image.bitsAt(x0 + p.x, y + p.y);
      if (!(alive &= ~failures.add(alive & (p.ink ? ~bits : bits)))) break;
    }
    return alive;
  }

  bool at(const InkImage& image, int32_t x, int32_t y) const {
    const int32_t width = glyph->width();
    if (x + width > image.width() || y + glyph->height() > image.height()) return false;
    int64_t differ = 0;
    for (int32_t r : rows) {
      const uint64_t* bits = glyph->row(r);
      for (int32_t k = 0; 64 * k < width; ++k) {
        int32_t part = std::min(64, width - 64 * k);
        uint64_t mask = part == 64 ? ~uint64_t{0} : (uint64_t{1} << part) - 1;
        differ += std::popcount((image.bitsAt(x + 64 * k, y + r) & mask) ^ bits[k]);
      }
      if (differ > allowed) return false;
    }
    return true;
  }
};

// One alternative of the text: for each of its characters, its glyphs.
using Alternative = std::vector<std::vector<Pattern>>;

// Whether the characters of an alternative from `k` on stand on row `y`,
// character k at column x; each answer is kept for the row, so a line of
// many near-matches is still looked at once per place. Once `poll` says
// stop, nothing stands anywhere.
class Chain {
 public:
  Chain(const InkImage& image, const Alternative& alternative, StopPoll& poll)
      : image_(image), alternative_(alternative), poll_(poll) {}

  bool at(size_t k, int32_t x, int32_t y) {
    if (y != y_) {
      known_.clear();
      y_ = y;
    }
    uint64_t key = uint64_t{k} << 32 | static_cast<uint32_t>(x);
    if (k > 0) {
      auto found = known_.find(key);
      if (found != known_.end()) return found->second;
    }
    bool result = false;
    for (const Pattern& pattern : alternative_[k]) {
      if (poll_(pattern.pixels.size())) return false;
      if (!pattern.at(image_, x, y)) continue;
      if (k + 1 == alternative_.size()) {
        result = true;
        break;
      }
      int32_t next = x + pattern.glyph->width();
      for (int32_t gap = 0; gap <= pattern.gapAfter() && next + gap < image_.width() && !result; ++gap) {
        result = at(k + 1, next + gap, y);
      }
      if (result) break;
    }
    if (k > 0) known_[key] = result;
    return result;
  }

 private:
  const InkImage& image_;
  const Alternative& alternative_;
  StopPoll& poll_;
  int32_t y_ = -1;
  std::unordered_map<uint64_t, bool> known_;
};

}  // namespace

vision::SearchResult FindText(const InkImage& image, const FontLibrary& library, std::string_view text,
                              double similarity, const StopCheck& stop) {
  std::vector<Alternative> alternatives;
  for (std::string_view part : Split(text, "|")) {
    Alternative alternative;
    for (const std::string& c : TextCharacters(part)) {
      std::vector<Pattern> patterns;
      for (const Glyph* glyph : library.glyphsOf(c)) patterns.emplace_back(glyph, similarity);
      alternative.push_back(std::move(patterns));
    }
    // An alternative of nothing, or with a character the library cannot
    // show, is never found.
    bool usable = !alternative.empty() &&
                  std::none_of(alternative.begin(), alternative.end(), [](const auto& p) { return p.empty(); });
    if (usable) alternatives.push_back(std::move(alternative));
  }
  StopPoll poll(stop);
  std::vector<Chain> chains;
  for (const Alternative& alternative : alternatives) chains.emplace_back(image, alternative, poll);
  if (chains.empty()) return {};
  // The most pixels the first characters' glyphs compare for 64 places.
  size_t first_pixels = 0;
  for (const Alternative& alternative : alternatives) {
    for (const Pattern& pattern : alternative[0]) first_pixels += pattern.pixels.size();
  }
  // 64 places at a time, where a glyph of some alternative's first
  // character stands; those are followed along their line.
  for (int32_t y = 0; y < image.height(); ++y) {
    for (int32_t x0 = 0; x0 < image.width(); x0 += 64) {
      if (poll(first_pixels)) return {};
      uint64_t starts = 0;
      for (const Alternative& alternative : alternatives) {
        for (const Pattern& pattern : alternative[0]) starts |= pattern.places(image, x0, y);
      }
      for (; starts; starts &= starts - 1) {
        int32_t x = x0 + std::countr_zero(starts);
        for (Chain& chain : chains) {
          if (chain.at(0, x, y)) return {x, y};
          if (poll.stopped()) return {};
        }
      }
    }
  }
  return {};
}

}  // namespace quillon::plugins
