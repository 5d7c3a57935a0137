#include "vision/palette_search.h"

#include <gtest/gtest.h>

#include "support/images.h"

namespace quillon::vision {
namespace {

using testing::MakeBmp;
using testing::Noise;
using testing::Overlay;
using testing::Rgb;
using testing::Solid;

TEST(FixedPalette256, Entries) {
  const auto& p = FixedPalette256();
  auto rgb = [&](int i) { return Rgb{p[static_cast<size_t>(i)].r, p[static_cast<size_t>(i)].g, p[static_cast<size_t>(i)].b}; };
  EXPECT_EQ(rgb(0), (Rgb{0, 0, 0}));
  EXPECT_EQ(rgb(9), (Rgb{166, 202, 240}));
  EXPECT_EQ(rgb(10), (Rgb{64, 32, 0}));
  EXPECT_EQ(rgb(245), (Rgb{160, 192, 192}));
  EXPECT_EQ(rgb(246), (Rgb{255, 251, 240}));
  EXPECT_EQ(rgb(255), (Rgb{255, 255, 255}));
  EXPECT_EQ(PaletteIndex(1, 1, 1), PaletteIndex(0, 0, 0));
  EXPECT_EQ(PaletteIndex(255, 255, 255), 255);
}

// Blocks of 8 x 8 pixels in colours far apart in the palette, so the
// reduced picture stays distinctive.
testing::PixelFunction Blocks(uint32_t seed) {
  return [seed](int32_t x, int32_t y) {
    Rgb c = Noise(seed)(x / 8, y / 8);
    return Rgb{static_cast<uint8_t>(c.r & 0xC0), static_cast<uint8_t>(c.g & 0xC0), static_cast<uint8_t>(c.b & 0xC0)};
  };
}

TEST(RowStripSearch, CentreOfTheMatch) {
  testing::PixelFunction picture = Blocks(8);
  // The picture's bottom-left pixel lands on (100, 219).
  std::string image = MakeBmp(300, 260, Overlay(Blocks(7), picture, 100, 200, 30, 20));
  EXPECT_EQ(RowStripSearch(image, MakeBmp(30, 20, picture)), (SearchResult{115, 209}));
  EXPECT_EQ(RowStripSearch(image, MakeBmp(30, 20, Blocks(9))), SearchResult{});
  EXPECT_EQ(RowStripSearch(image, ""), SearchResult{});
  EXPECT_EQ(RowStripSearch("", MakeBmp(30, 20, picture)), SearchResult{});
}

TEST(RowStripSearch, AStopGivesUpTheSearch) {
  testing::PixelFunction picture = Blocks(8);
  std::string image = MakeBmp(300, 260, Overlay(Blocks(7), picture, 100, 200, 30, 20));
  int asked = 0;
  StopCheck stop = [&] { return ++asked > 0; };
  EXPECT_EQ(RowStripSearch(image, MakeBmp(30, 20, picture), stop), SearchResult{});
  EXPECT_GT(asked, 0);
}

TEST(RowStripSearch, AFlatScreenWithAPictureFlatButOnePixel) {
  // Every position of the bottom row matches; only the top row tells.
  std::string image = Solid(200, 100, Rgb{200, 200, 200});
  auto almost = [](int32_t x, int32_t y) { return x == 9 && y == 0 ? Rgb{0, 0, 0} : Rgb{200, 200, 200}; };
  EXPECT_EQ(RowStripSearch(image, MakeBmp(10, 6, almost)), SearchResult{});
  std::string with = MakeBmp(200, 100, Overlay([](int32_t, int32_t) { return Rgb{200, 200, 200}; }, almost, 50, 40, 10, 6));
  EXPECT_EQ(RowStripSearch(with, MakeBmp(10, 6, almost)), (SearchResult{55, 42}));
}

TEST(RowStripSearch, ColoursOfOneEntryAreEqual) {
  std::string image = Solid(50, 40, Rgb{1, 1, 1});
  EXPECT_EQ(RowStripSearch(image, Solid(4, 2, Rgb{0, 0, 0})), (SearchResult{2, 38}));
  // A picture one row high is found at the first occurrence of its row:
  // the bottom row of the image comes first.
  EXPECT_EQ(RowStripSearch(image, Solid(3, 1, Rgb{0, 0, 0})), (SearchResult{1, 39}));
}

TEST(RowStripSearch, MatchesMayRunAcrossRowEnds) {
  // Rows of the image string run into each other: a picture row can be
  // matched across the end of one image row and the padding after it.
  // Image 6 wide (stride 8): black everywhere except one white pixel.
  std::string image = MakeBmp(6, 2, [](int32_t x, int32_t y) {
    return (x == 0 && y == 0) ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
  });
  // 4 black then white: found from the bottom row's last pixels, across
  // the two padding bytes (index 0, black), into the top row.
  std::string picture = MakeBmp(3, 1, [](int32_t x, int32_t) { return x == 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; });
  SearchResult found = RowStripSearch(image, picture);
  EXPECT_EQ(found, (SearchResult{7, 1}));  // left 6 (the padding), one row up
}

}  // namespace
}  // namespace quillon::vision
