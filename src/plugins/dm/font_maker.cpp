#include "plugins/dm/font_maker.h"

#include <algorithm>
#include <optional>

namespace quillon::plugins {
namespace {

struct Span {
  int32_t first = 0;
  int32_t last = -1;  // inclusive; below first when empty
  bool empty() const { return last < first; }
};

bool ColumnHasInk(const InkImage& image, int32_t x) {
  for (int32_t y = 0; y < image.height(); ++y) {
    if (image.ink(x, y)) return true;
  }
  return false;
}

bool RowHasInk(const InkImage& image, int32_t y) {
  for (int32_t x = 0; x < image.width(); ++x) {
    if (image.ink(x, y)) return true;
  }
  return false;
}

// The rows from the highest to the lowest ink.
Span InkRows(const InkImage& image) {
  Span rows{image.height(), -1};
  for (int32_t y = 0; y < image.height(); ++y) {
    if (RowHasInk(image, y)) rows = {std::min(rows.first, y), y};
  }
  return rows;
}

Glyph Cut(const InkImage& image, const std::string& character, Span columns, Span rows) {
  Glyph glyph(character, columns.last - columns.first + 1, rows.last - rows.first + 1);
  for (int32_t y = rows.first; y <= rows.last; ++y) {
    for (int32_t x = columns.first; x <= columns.last; ++x) {
      if (image.ink(x, y)) glyph.setInk(x - columns.first, y - rows.first);
    }
  }
  return glyph;
}

}  // namespace

GlyphCut CutGlyphs(const InkImage& line, const std::vector<std::string>& characters) {
  std::vector<Span> pieces;
  for (int32_t x = 0; x < line.width(); ++x) {
    if (!ColumnHasInk(line, x)) continue;
    if (!pieces.empty() && pieces.back().last == x - 1) {
      pieces.back().last = x;
    } else {
      pieces.push_back({x, x});
    }
  }
  if (characters.empty()) return {{}, "no characters given"};
  if (pieces.size() < characters.size()) {
    return {{}, "the picture shows " + std::to_string(pieces.size()) + " separate shapes in that colour, fewer than the " +
                    std::to_string(characters.size()) + " characters given"};
  }
  // Joins the pieces at the narrowest gaps until one piece is left for
  // each character.
  while (pieces.size() > characters.size()) {
    size_t narrowest = 1;
    for (size_t i = 2; i < pieces.size(); ++i) {
      if (pieces[i].first - pieces[i - 1].last < pieces[narrowest].first - pieces[narrowest - 1].last) narrowest = i;
    }
    // Of equal gaps the rightmost joins first, which keeps the leftmost
    // ones as separators.
    for (size_t i = narrowest + 1; i < pieces.size(); ++i) {
      if (pieces[i].first - pieces[i - 1].last == pieces[narrowest].first - pieces[narrowest - 1].last) narrowest = i;
    }
    pieces[narrowest - 1].last = pieces[narrowest].last;
    pieces.erase(pieces.begin() + static_cast<ptrdiff_t>(narrowest));
  }
  Span rows = InkRows(line);
  GlyphCut cut;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].last - pieces[i].first + 1 > Glyph::kLargestSide || rows.last - rows.first + 1 > Glyph::kLargestSide) {
      return {{}, "the glyph of \"" + characters[i] + "\" is larger than " + std::to_string(Glyph::kLargestSide) +
                      " pixels"};
    }
    cut.glyphs.push_back(Cut(line, characters[i], pieces[i], rows));
  }
  return cut;
}

std::vector<Glyph> GlyphsOfDrawings(const std::vector<std::pair<std::string, InkImage>>& drawings) {
  Span rows{Glyph::kLargestSide * 64, -1};
  for (const auto& [character, image] : drawings) {
    Span own = InkRows(image);
    if (!own.empty()) rows = {std::min(rows.first, own.first), std::max(rows.last, own.last)};
  }
  std::vector<Glyph> glyphs;
  if (rows.empty()) return glyphs;
  rows.last = std::min(rows.last, rows.first + Glyph::kLargestSide - 1);
  for (const auto& [character, image] : drawings) {
    Span columns{image.width(), -1};
    for (int32_t x = 0; x < image.width(); ++x) {
      if (ColumnHasInk(image, x)) columns = {std::min(columns.first, x), x};
    }
    if (columns.empty()) continue;
    columns.last = std::min(columns.last, columns.first + Glyph::kLargestSide - 1);
    glyphs.push_back(Cut(image, character, columns, rows));
  }
  return glyphs;
}

}  // namespace quillon::plugins
