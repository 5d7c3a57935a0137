#pragma once

#include <string_view>

#include "core/stop_check.h"
#include "plugins/dm/font_library.h"
#include "plugins/dm/ink_image.h"
#include "vision/search_result.h"

namespace quillon::plugins {

// Where the text stands in the ink image: the top-left corner of its first
// glyph, at the first place from the top and then from the left.
//   The text is one or more alternatives joined by "|"; blanks in it are
//   left out. An alternative stands where a glyph of each of its characters
//   matches, in order, side by side on one line: each glyph's top on the
//   same row, each beginning 0 to max(2, height / 2) columns after the one
//   before it ends (height: that glyph's before).
//   A glyph matches where at most (1 - similarity) x (its width x height),
//   rounded down, of its pixels differ from the image, ink or no ink.
// Characters the library has no glyph for are never found. The search asks
// `stop` as it goes and gives up, finding nothing, once it says stop.
vision::SearchResult FindText(const InkImage& image, const FontLibrary& library, std::string_view text,
                              double similarity, const StopCheck& stop = {});

}  // namespace quillon::plugins
