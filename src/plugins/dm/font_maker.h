#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plugins/dm/font_library.h"
#include "plugins/dm/ink_image.h"

// How quillon-font makes glyphs: cut out of a picture of a line of text, or
// from characters drawn one by one in a font.
namespace quillon::plugins {

struct GlyphCut {
  std::vector<Glyph> glyphs;
  std::string error;  // why nothing was cut
};

// The glyphs of a line of text, one for each of `characters` in order: the
// ink is cut at its blank columns; where that gives more pieces than
// characters, only the widest blank gaps (the leftmost of equal ones)
// separate characters. All glyphs share the rows from the highest to the
// lowest ink of the line.
GlyphCut CutGlyphs(const InkImage& line, const std::vector<std::string>& characters);

// The glyphs of characters each drawn alone into an image of one size, on
// one baseline: each glyph keeps its own columns of ink and the rows from
// the highest to the lowest ink of all the drawings, so glyphs made
// together stand on one line. Drawings without ink give no glyph.
std::vector<Glyph> GlyphsOfDrawings(const std::vector<std::pair<std::string, InkImage>>& drawings);

}  // namespace quillon::plugins
