#pragma once

#include <string>
#include <vector>

#include "plugins/dm/font_library.h"
#include "plugins/dm/ink_image.h"

namespace quillon::testing {

// Pictures of ink in the tests: rows of '#' (ink) and '.' (none).
using Art = std::vector<std::string>;

inline plugins::Glyph GlyphOf(const std::string& character, const Art& art) {
  plugins::Glyph glyph(character, static_cast<int32_t>(art[0].size()), static_cast<int32_t>(art.size()));
  for (size_t y = 0; y < art.size(); ++y) {
    for (size_t x = 0; x < art[y].size(); ++x) {
      if (art[y][x] == '#') glyph.setInk(static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
  }
  return glyph;
}

inline Art ArtOf(const plugins::Glyph& glyph) {
  Art art;
  for (int32_t y = 0; y < glyph.height(); ++y) {
    std::string row;
    for (int32_t x = 0; x < glyph.width(); ++x) row += glyph.ink(x, y) ? '#' : '.';
    art.push_back(row);
  }
  return art;
}

inline plugins::InkImage InkOf(const Art& art) {
  plugins::InkImage image(static_cast<int32_t>(art[0].size()), static_cast<int32_t>(art.size()));
  for (size_t y = 0; y < art.size(); ++y) {
    for (size_t x = 0; x < art[y].size(); ++x) {
      if (art[y][x] == '#') image.setInk(static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
  }
  return image;
}

}  // namespace quillon::testing
