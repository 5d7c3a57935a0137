// Glyphs cut from a line of text and made from characters drawn alone.

#include "plugins/dm/font_maker.h"

#include <gtest/gtest.h>

#include "plugins/dm/glyph_art.h"

namespace quillon::plugins {
namespace {

using testing::Art;
using testing::ArtOf;
using testing::InkOf;

std::vector<std::string> Summary(const std::vector<Glyph>& glyphs) {
  std::vector<std::string> out;
  for (const Glyph& g : glyphs) {
    std::string line = g.character() + ":";
    for (const std::string& row : ArtOf(g)) line += row + "/";
    out.push_back(line);
  }
  return out;
}

TEST(CutGlyphs, CutsAtBlankColumnsAndSharesTheLine) {
  InkImage line = InkOf({
      "............",
      ".#..##...#.#",
      ".#...#...#.#",
      ".#...#...#.#",
      "......#.....",
      "............",
  });
  GlyphCut cut = CutGlyphs(line, {"l", "j", "川"});
  ASSERT_EQ(cut.error, "");
  // "川" (three strokes) keeps its narrow gaps; the widest gaps separate.
  EXPECT_EQ(Summary(cut.glyphs), (std::vector<std::string>{"l:#/#/#/./", "j:##./.#./.#./..#/", "川:#.#/#.#/#.#/.../"}));
}

TEST(CutGlyphs, RefusesFewerShapesThanCharacters) {
  InkImage line = InkOf({"#.#", "#.#"});
  EXPECT_EQ(CutGlyphs(line, {"a", "b", "c"}).error,
            "the picture shows 2 separate shapes in that colour, fewer than the 3 characters given");
  EXPECT_EQ(CutGlyphs(line, {}).error, "no characters given");
  EXPECT_EQ(CutGlyphs(InkOf({"..."}), {"a"}).error,
            "the picture shows 0 separate shapes in that colour, fewer than the 1 characters given");
}

TEST(CutGlyphs, EqualGapsSeparateFromTheLeft) {
  GlyphCut cut = CutGlyphs(InkOf({"#.#.#"}), {"a", "b"});
  EXPECT_EQ(Summary(cut.glyphs), (std::vector<std::string>{"a:#/", "b:#.#/"}));
}

TEST(GlyphsOfDrawings, TrimColumnsAndShareTheRows) {
  std::vector<std::pair<std::string, InkImage>> drawings = {
      {"T", InkOf({"......", ".###..", "..#...", "..#...", "......"})},
      {".", InkOf({"......", "......", "......", "...#..", "......"})},
      {" ", InkOf({"......", "......", "......", "......", "......"})},
  };
  EXPECT_EQ(Summary(GlyphsOfDrawings(drawings)), (std::vector<std::string>{"T:###/.#./.#./", ".:././#/"}));
}

}  // namespace
}  // namespace quillon::plugins
