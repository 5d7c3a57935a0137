// Finding a text as glyphs side by side in an image of ink.

#include "plugins/dm/text_search.h"

#include <gtest/gtest.h>

#include <random>

#include "core/rows/row_texts.h"

#include "plugins/dm/glyph_art.h"

namespace quillon::plugins {
namespace {

using testing::Art;
using testing::GlyphOf;
using testing::InkOf;

std::string At(vision::SearchResult r) { return std::to_string(r.x) + "," + std::to_string(r.y); }

// Glyphs 4 rows high; "A" also has a second shape.
FontLibrary Library() {
  FontLibrary library;
  library.add(GlyphOf("A", {".#.", "#.#", "###", "#.#"}));
  library.add(GlyphOf("B", {"##.", "###", "#.#", "##."}));
  library.add(GlyphOf("C", {"###", "#..", "#..", "###"}));
  library.add(GlyphOf("A", {"####", "#..#", "####", "#..#"}));
  library.add(GlyphOf("I", {"#", "#", "#", "#"}));
  return library;
}

// `glyph` drawn into `image` with its top-left corner at (x, y).
void Draw(Art& image, int x, int y, const Glyph& glyph) {
  for (int32_t gy = 0; gy < glyph.height(); ++gy) {
    for (int32_t gx = 0; gx < glyph.width(); ++gx) {
      if (glyph.ink(gx, gy)) image[static_cast<size_t>(y + gy)][static_cast<size_t>(x + gx)] = '#';
    }
  }
}

TEST(TextSearch, FindsGlyphsSideBySideOnOneLine) {
  FontLibrary library = Library();
  auto glyph = [&](const char* c, size_t shape = 0) { return *library.glyphsOf(c)[shape]; };
  Art image(12, std::string(40, '.'));
  Draw(image, 2, 1, glyph("B"));
  Draw(image, 5, 1, glyph("A"));     // touching "B": no column between them
  Draw(image, 14, 1, glyph("B"));
  Draw(image, 18, 1, glyph("C"));    // one column after "B"
  Draw(image, 28, 1, glyph("A"));
  Draw(image, 34, 1, glyph("C"));    // three columns after "A": too far for glyphs 4 rows high
  Draw(image, 2, 6, glyph("A", 1));  // the second shape of "A"
  Draw(image, 7, 6, glyph("B"));
  Draw(image, 15, 6, glyph("C"));
  Draw(image, 20, 6, glyph("B"));    // two columns after "C": the most for 4 rows
  Draw(image, 25, 6, glyph("C"));
  Draw(image, 30, 7, glyph("B"));    // one row lower than the "C" before it
  struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"BA", "2,1"},
      {"B", "2,1"},      // the first place from the top, then from the left
      {"AB", "2,6"},
      {"BC", "14,1"},
      {"B C", "14,1"},   // blanks in the text are left out
      {"CB", "15,6"},
      {"CBC", "15,6"},
      {"AC", "-1,-1"},
      {"CBCB", "-1,-1"},
      {"XY|CB", "15,6"},  // "X" has no glyph: the other alternative
      {"CB|BA", "2,1"},   // the first place of either
      {"", "-1,-1"},
      {"|", "-1,-1"},
      {"Q", "-1,-1"},
  };
  InkImage ink = InkOf(image);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(At(FindText(ink, library, c.text, 1.0)), c.expected);
  }
}

TEST(TextSearch, SimilarityLetsSomePixelsDiffer) {
  // "C" (12 pixels) with one pixel missing and one too many.
  InkImage ink = InkOf({
      "......",
      ".##...",
      ".#.#..",
      ".#....",
      ".###..",
  });
  FontLibrary library = Library();
  EXPECT_EQ(At(FindText(ink, library, "C", 1.0)), "-1,-1");
  EXPECT_EQ(At(FindText(ink, library, "C", 0.9)), "-1,-1");  // 1 of 12 may differ
  EXPECT_EQ(At(FindText(ink, library, "C", 0.8)), "1,1");    // 2 of 12 may differ
}

TEST(TextSearch, GlyphsAtTheEdgesOfTheImage) {
  InkImage ink = InkOf({"#.#", "###", "#.#", "##."});
  FontLibrary library = Library();
  EXPECT_EQ(At(FindText(ink, library, "I", 1.0)), "0,0");
  // A glyph partly outside the image is not there.
  EXPECT_EQ(At(FindText(InkOf({"#", "#", "#"}), library, "I", 1.0)), "-1,-1");
  // An image wider than one 64-pixel word, the text across the words.
  Art wide(4, std::string(130, '.'));
  for (int y = 0; y < 4; ++y) wide[static_cast<size_t>(y)].replace(62, 3, Art{".#.", "#.#", "###", "#.#"}[static_cast<size_t>(y)]);
  for (int y = 0; y < 4; ++y) wide[static_cast<size_t>(y)].replace(65, 3, Art{"##.", "###", "#.#", "##."}[static_cast<size_t>(y)]);
  EXPECT_EQ(At(FindText(InkOf(wide), library, "AB", 1.0)), "62,0");
}

// The rule of FindText, place by place and pixel by pixel.
bool PlainAt(const InkImage& image, const FontLibrary& library, const std::vector<std::string>& text, size_t k,
             int32_t x, int32_t y, double similarity) {
  for (const Glyph* g : library.glyphsOf(text[k])) {
    if (x + g->width() > image.width() || y + g->height() > image.height()) continue;
    int differ = 0;
    for (int32_t gy = 0; gy < g->height(); ++gy) {
      for (int32_t gx = 0; gx < g->width(); ++gx) differ += g->ink(gx, gy) != image.ink(x + gx, y + gy);
    }
    if (differ > static_cast<int>((1 - similarity) * g->width() * g->height() + 1e-6)) continue;
    if (k + 1 == text.size()) return true;
    for (int32_t gap = 0; gap <= std::max(2, g->height() / 2); ++gap) {
      int32_t next = x + g->width() + gap;
      if (next < image.width() && PlainAt(image, library, text, k + 1, next, y, similarity)) return true;
    }
  }
  return false;
}

TEST(TextSearchOnRandomImages, AgreesWithAPlainSearch) {
  std::mt19937 random(3);
  auto below = [&](int n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  const char* names[] = {"a", "b", "c"};
  for (int round = 0; round < 150; ++round) {
    FontLibrary library;
    for (int n = 0; n < 4; ++n) {
      Glyph g(names[below(3)], 2 + below(5), 3 + below(3));
      for (int32_t y = 0; y < g.height(); ++y) {
        for (int32_t x = 0; x < g.width(); ++x) {
          if (below(2)) g.setInk(x, y);
        }
      }
      library.add(std::move(g));
    }
    int32_t width = 20 + below(160), height = 5 + below(6);
    Art art(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (auto& row : art) {
      for (char& c : row) c = below(10) == 0 ? '#' : '.';
    }
    // Some glyphs drawn side by side, so texts are there to find.
    for (int n = 0; n < 6; ++n) {
      const Glyph& g = library.glyphs()[static_cast<size_t>(below(static_cast<int>(library.glyphs().size())))];
      int32_t x = below(width), y = below(height);
      if (x + g.width() <= width && y + g.height() <= height) Draw(art, x, y, g);
    }
    InkImage image = InkOf(art);
    std::string text;
    for (int n = 1 + below(3); n > 0; --n) text += names[below(3)];
    if (below(3) == 0) text += std::string("|") + names[below(3)];
    double similarity = std::array{1.0, 0.9, 0.8}[static_cast<size_t>(below(3))];
    SCOPED_TRACE(std::to_string(round) + ": \"" + text + "\" at " + std::to_string(similarity));
    std::string plain = "-1,-1";
    for (int32_t y = 0; y < height && plain == "-1,-1"; ++y) {
      for (int32_t x = 0; x < width && plain == "-1,-1"; ++x) {
        for (std::string_view part : Split(text, "|")) {
          std::vector<std::string> characters = TextCharacters(part);
          if (!characters.empty() && PlainAt(image, library, characters, 0, x, y, similarity)) {
            plain = std::to_string(x) + "," + std::to_string(y);
          }
        }
      }
    }
    EXPECT_EQ(At(FindText(image, library, text, similarity)), plain);
  }
}

}  // namespace
}  // namespace quillon::plugins
