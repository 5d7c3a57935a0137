#include "vision/palette_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/cpu_features.h"
#include "support/images.h"
#include "vision/bmp.h"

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

// Every colour cell maps to the palette's nearest colour to the cell's
// centre, the first of equals, as comparing it with all 256 finds.
TEST(FixedPalette256, EveryCellTakesTheNearestEntry) {
  const auto& p = FixedPalette256();
  for (int r = 0; r < 256; r += 8) {
    for (int g = 0; g < 256; g += 8) {
      for (int b = 0; b < 256; b += 8) {
        int best = 0, best_distance = 1 << 30;
        for (int i = 0; i < 256; ++i) {
          const auto& c = p[static_cast<size_t>(i)];
          int d = (r + 4 - c.r) * (r + 4 - c.r) + (g + 4 - c.g) * (g + 4 - c.g) + (b + 4 - c.b) * (b + 4 - c.b);
          if (d < best_distance) best = i, best_distance = d;
        }
        ASSERT_EQ(PaletteIndex(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)), best)
            << r << "," << g << "," << b;
      }
    }
  }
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

TEST(RowStripSearch, AScreenThatDefeatsTheQuickTestIsSearchedToTheEndOrStopped) {
  // Stripes every fourth column, and a picture of the background colour but
  // for one stripe pixel in its top row: a quarter of the positions agree
  // with the picture's first, last and rarest pixels and fail its rows, so
  // the search goes on the other way. The picture itself is near the top,
  // which the search reaches last.
  const Rgb background{200, 200, 200}, stripe{128, 0, 0};
  auto picture = [&](int32_t x, int32_t y) { return x == 2 && y == 0 ? stripe : background; };
  std::string image = MakeBmp(400, 300, Overlay([&](int32_t x, int32_t) { return x % 4 == 2 ? stripe : background; },
                                                picture, 201, 10, 40, 6));
  std::string bmp = MakeBmp(40, 6, picture);
  EXPECT_EQ(RowStripSearch(image, bmp), (SearchResult{221, 12}));
  // A stop asked for after the first look is seen on the way.
  int asked = 0;
  StopCheck stop = [&] { return ++asked > 1; };
  EXPECT_EQ(RowStripSearch(image, bmp, stop), SearchResult{});
  EXPECT_EQ(asked, 2);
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

// Mode A's rules as they are written: the image and the picture reduced to
// strings of palette indexes, bottom row first and rows padded to four
// bytes with index 0; the first occurrence of the picture's first row at
// which every other row lies one image row further up, each whole in the
// string.
SearchResult Reference(const RgbImage& image, const RgbImage& picture) {
  auto strip = [](const RgbImage& im, size_t& stride) {
    stride = static_cast<size_t>(im.width + (4 - im.width % 4) % 4);
    std::string out(stride * static_cast<size_t>(im.height), '\0');
    for (int32_t row = 0; row < im.height; ++row) {
      for (int32_t x = 0; x < im.width; ++x) {
        const uint8_t* p = im.at(x, im.height - 1 - row);
        out[stride * static_cast<size_t>(row) + static_cast<size_t>(x)] = static_cast<char>(PaletteIndex(p[2], p[1], p[0]));
      }
    }
    return out;
  };
  size_t g = 0, stride = 0;
  const std::string hay = strip(image, g), pic = strip(picture, stride);
  const size_t w = static_cast<size_t>(picture.width);
  for (size_t p = 0; p + w <= hay.size(); ++p) {
    bool all = true;
    for (size_t j = 0; j < static_cast<size_t>(picture.height) && all; ++j) {
      all = p + g * j + w <= hay.size() && hay.compare(p + g * j, w, pic, stride * j, w) == 0;
    }
    if (all) {
      return {static_cast<int32_t>(p % g) + picture.width / 2,
              image.height - 1 - static_cast<int32_t>(p / g) - picture.height / 2};
    }
  }
  return {};
}

TEST(RowStripSearch, GivesWhatTheRulesGiveEitherWay) {
  std::mt19937 random(5);
  // Colours of a few palette entries, some two of one entry.
  const Rgb colours[] = {{0, 0, 0}, {1, 1, 1}, {255, 255, 255}, {128, 0, 0}, {200, 200, 200}};
  int found = 0;
  // Every other round without the processor's vector instructions.
  const CpuFeatures ways[] = {{true, true, true}, {false, false, false}};
  for (size_t allowance : {size_t{1} << 16, size_t{0}}) {
    LimitRowStripChecks(allowance);
    for (int round = 0; round < 3000; ++round) {
      LimitCpu(ways[round % 2]);
      const int32_t W = 1 + static_cast<int32_t>(random() % 24), H = 1 + static_cast<int32_t>(random() % 12);
      const int32_t w = 1 + static_cast<int32_t>(random() % 6), h = 1 + static_cast<int32_t>(random() % 5);
      // A flat screen and a picture of its colour but for a pixel or two,
      // a screen of two colours, or one of three.
      const int kind = round % 3;
      const int kinds = kind == 0 ? 1 : kind + 1;
      const size_t base = random() % 5;
      std::vector<Rgb> screen(static_cast<size_t>(W * H)), picture(static_cast<size_t>(w * h));
      for (Rgb& p : screen) p = colours[(base + random() % kinds) % 5];
      for (Rgb& p : picture) p = colours[(base + random() % kinds) % 5];
      if (kind == 0) {
        for (int odd = static_cast<int>(random() % 3); odd > 0; --odd) picture[random() % picture.size()] = colours[random() % 5];
      }
      // Often the picture is a piece of the screen, so that there is
      // something to find.
      if (random() % 2 && w <= W && h <= H) {
        const int32_t x0 = static_cast<int32_t>(random() % static_cast<uint32_t>(W - w + 1));
        const int32_t y0 = static_cast<int32_t>(random() % static_cast<uint32_t>(H - h + 1));
        for (int32_t y = 0; y < h; ++y) {
          for (int32_t x = 0; x < w; ++x) picture[static_cast<size_t>(y * w + x)] = screen[static_cast<size_t>((y0 + y) * W + x0 + x)];
        }
      }
      std::string image_bmp = MakeBmp(W, H, [&](int32_t x, int32_t y) { return screen[static_cast<size_t>(y * W + x)]; });
      std::string picture_bmp = MakeBmp(w, h, [&](int32_t x, int32_t y) { return picture[static_cast<size_t>(y * w + x)]; });
      const SearchResult expected = Reference(DecodeImage(image_bmp), DecodeImage(picture_bmp));
      found += expected.found();
      ASSERT_EQ(RowStripSearch(image_bmp, picture_bmp), expected)
          << "round " << round << " allowance " << allowance << " image " << W << "x" << H << " picture " << w << "x" << h;
    }
  }
  LimitRowStripChecks(size_t{1} << 16);
  LimitCpu(ways[0]);
  EXPECT_GT(found, 1000);
}

}  // namespace
}  // namespace quillon::vision
