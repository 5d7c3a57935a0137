// Font library files: what they hold, written and read back, and every way
// a file can be wrong refused with its line.

#include "plugins/dm/font_library.h"

#include <gtest/gtest.h>

#include <fstream>

#include "plugins/dm/glyph_art.h"
#include "support/temp_folder.h"

namespace quillon::plugins {
namespace {

using testing::ArtOf;
using testing::GlyphOf;

TEST(FontLibrary, ReadsGlyphLinesBitsRowByRow) {
  // 3 x 2: "#.#" then ".#." is 101 010 -> 1010 10(00) -> "a8".
  FontLibraryRead read = ReadFontLibrary(
      "\xEF\xBB\xBFquillon-font 1\r\n"
      "# a comment\r\n"
      "\r\n"
      "A 3x2 a8\r\n"
      "U+0023 1x1 8\n"
      "确 2x2 F\n"
      "   \n");
  ASSERT_TRUE(read.library) << read.error;
  const std::vector<Glyph>& glyphs = read.library->glyphs();
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[0].character(), "A");
  EXPECT_EQ(ArtOf(glyphs[0]), (testing::Art{"#.#", ".#."}));
  EXPECT_EQ(glyphs[1].character(), "#");
  EXPECT_EQ(glyphs[2].character(), "确");
  EXPECT_EQ(ArtOf(glyphs[2]), (testing::Art{"##", "##"}));
  EXPECT_EQ(read.library->glyphsOf("确").size(), 1u);
  EXPECT_TRUE(read.library->glyphsOf("B").empty());
}

TEST(FontLibrary, WritesWhatItReadsBack) {
  FontLibrary library;
  library.add(GlyphOf("确", {"#..#", ".##.", "#..#"}));
  library.add(GlyphOf("#", {"#"}));
  library.add(GlyphOf(" ", {"."}));
  library.add(GlyphOf("a", {"##", ".#"}));
  library.add(GlyphOf("a", {"#.", "##"}));  // a second shape of one character
  EXPECT_FALSE(library.add(GlyphOf("a", {"##", ".#"})));  // the same shape again
  Glyph wide("w", 130, 2);
  wide.setInk(0, 0), wide.setInk(64, 1), wide.setInk(129, 1);
  library.add(wide);
  std::string text = WriteFontLibrary(library);
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1), "quillon-font 1\n确 4x3 969\n");
  EXPECT_NE(text.find("\nU+0023 1x1 8\nU+0020 1x1 0\n"), std::string::npos);
  FontLibraryRead read = ReadFontLibrary(text);
  ASSERT_TRUE(read.library) << read.error;
  EXPECT_EQ(read.library->glyphs(), library.glyphs());
  EXPECT_EQ(read.library->glyphsOf("a").size(), 2u);
}

TEST(FontLibrary, RefusesAnyMalformedLineByItsNumber) {
  struct {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"empty file", "", "line 1: not a font library of this program"},
      {"another format", "A 3x2 a8\n", "line 1: not a font library"},
      {"another version", "quillon-font 2\n", "line 1: not a font library"},
      {"two fields", "quillon-font 1\nA 3x2\n", "line 2: expected a character"},
      {"four fields", "quillon-font 1\nA 3x2 a8 00\n", "line 2: expected a character"},
      {"two characters", "quillon-font 1\nAB 1x1 8\n", "line 2: \"AB\" is not one character"},
      {"not UTF-8", "quillon-font 1\n\xFF 1x1 8\n", "line 2:"},
      {"a surrogate", "quillon-font 1\nU+D800 1x1 8\n", "line 2:"},
      {"beyond Unicode", "quillon-font 1\nU+110000 1x1 8\n", "line 2:"},
      {"a short number", "quillon-font 1\nU+41 1x1 8\n", "line 2:"},
      {"size zero", "quillon-font 1\n# c\nA 0x5 0\n", "line 3: \"0x5\" is not a size"},
      {"too wide", "quillon-font 1\nA 257x1 " + std::string(65, '0') + "\n", "line 2: \"257x1\" is not a size"},
      {"half a size", "quillon-font 1\nA 5x 0\n", "line 2:"},
      {"three sides", "quillon-font 1\nA 1x1x1 8\n", "line 2:"},
      {"negative", "quillon-font 1\nA -1x1 8\n", "line 2:"},
      {"digits short", "quillon-font 1\nA 3x2 a\n", "line 2: a 3x2 glyph takes 2 hexadecimal digits, not 1"},
      {"digits long", "quillon-font 1\nA 3x2 a80\n", "line 2: a 3x2 glyph takes 2"},
      {"not hex", "quillon-font 1\nA 3x2 ag\n", "line 2: \"g\" is not a hexadecimal digit"},
      {"later line", "quillon-font 1\nA 1x1 8\nB 1x1 8\nC 1x1 z\n", "line 4:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FontLibraryRead read = ReadFontLibrary(c.text);
    EXPECT_FALSE(read.library);
    EXPECT_EQ(read.error.rfind(c.error, 0), 0u) << read.error;
  }
}

TEST(FontLibrary, LoadingNamesTheFile) {
  testing::TempFolder folder;
  std::string path = (folder / "字库.txt").string();
  EXPECT_EQ(LoadFontLibrary(path).error, path + ": no such file");
  std::ofstream(path) << "quillon-font 1\nA 1x1 q\n";
  EXPECT_EQ(LoadFontLibrary(path).error, path + ": line 2: \"q\" is not a hexadecimal digit");
  std::ofstream(path) << "quillon-font 1\nA 1x1 8\n";
  EXPECT_TRUE(LoadFontLibrary(path).library);
  EXPECT_FALSE(LoadFontLibrary(folder.path().string()).library);  // a folder
}

TEST(TextCharacters, LeavesTheBlanksOut) {
  EXPECT_EQ(TextCharacters("确 定\tOK　!"), (std::vector<std::string>{"确", "定", "O", "K", "!"}));
}

}  // namespace
}  // namespace quillon::plugins
