#include "vision/anchor_search.h"

#include <gtest/gtest.h>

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

TEST(RandomAnchorSearch, FindsThePictureFromAnyAnchor) {
  std::string image = MakeBmp(80, 60, Overlay(Noise(1), Noise(2), 30, 20, 10, 8));
  std::string picture = MakeBmp(10, 8, Noise(2));
  for (int round = 0; round < 20; ++round) {  // a new random anchor each time
    EXPECT_EQ(RandomAnchorSearch(image, picture, 100, true, 100, true), (SearchResult{30, 20}));
  }
}

TEST(RandomAnchorSearch, NothingNearTheAnchorColour) {
  int pumps = 0;
  std::function<void()> pump = [&] { ++pumps; };
  EXPECT_EQ(RandomAnchorSearch(Solid(300, 300, Rgb{0, 0, 0}), Solid(4, 4, Rgb{255, 255, 255}), 90, true, 90, true, pump),
            SearchResult{});
  EXPECT_EQ(RandomAnchorSearch("", Solid(4, 4, Rgb{}), 90, true, 90, true), SearchResult{});
  EXPECT_EQ(RandomAnchorSearch(Solid(4, 4, Rgb{}), "nothing", 90, true, 90, true), SearchResult{});
}

TEST(RandomAnchorSearch, APictureHangingOverAnEdgeIsNoMatch) {
  // The picture's right half shows at the image's left edge: half of its
  // pixels would be enough at similarity 50, but it is not on the image.
  testing::PixelFunction picture = Noise(3);
  std::string image = MakeBmp(40, 20, [&](int32_t x, int32_t y) {
    return (x < 5 && y >= 2 && y < 12) ? picture(x + 5, y - 2) : Rgb{0, 0, 0};
  });
  for (int round = 0; round < 10; ++round) {
    EXPECT_EQ(RandomAnchorSearch(image, MakeBmp(10, 10, picture), 100, true, 50, true), SearchResult{});
  }
  // A picture larger than the image is nowhere on it.
  EXPECT_EQ(RandomAnchorSearch(Solid(4, 4, Rgb{}), Solid(5, 2, Rgb{}), 90, true, 90, true), SearchResult{});
}

TEST(AnchorSearch, APictureMostlyOfTheScreensColourIsFoundWhereItIs) {
  // A flat screen and a picture of its colour but for a few pixels: every
  // anchor finds it at its place, never at a position hanging over the
  // left or top edge (where 90 % of its pixels would agree too).
  const Rgb screen{212, 208, 200};
  auto picture = [&](int32_t x, int32_t y) {
    return (x == 7 && y == 1) || (x == 2 && y == 6) ? Rgb{0, 0, 0} : screen;
  };
  std::string image = MakeBmp(60, 40, Overlay([&](int32_t, int32_t) { return screen; }, picture, 30, 20, 10, 8));
  std::string bmp = MakeBmp(10, 8, picture);
  for (int32_t ax = 0; ax < 10; ++ax) {
    for (int32_t ay = 0; ay < 8; ++ay) {
      SCOPED_TRACE(std::to_string(ax) + "," + std::to_string(ay));
      SearchResult found = AnchorSearch(image, bmp, ax, ay, 90, 90);
      ASSERT_TRUE(found.found());
      EXPECT_GE(found.x, 0);
      EXPECT_GE(found.y, 0);
      EXPECT_LE(found.x, 50);
      EXPECT_LE(found.y, 32);
      EXPECT_EQ(AnchorSearch(image, bmp, ax, ay, 100, 100), (SearchResult{30, 20}));
    }
  }
}

TEST(AnchorSearch, ReadsEveryDepthAlike) {
  std::string picture = MakeBmp(10, 8, Noise(2));
  testing::PixelFunction pixels = Overlay(Noise(1), Noise(2), 30, 20, 10, 8);
  for (int bits : {24, 32}) {
    SCOPED_TRACE(bits);
    EXPECT_EQ(AnchorSearch(MakeBmp(80, 60, pixels, bits), picture, 3, 4, 100, 100), (SearchResult{30, 20}));
  }
}

// Mode C's rules as they are written, step by step: the search must give
// what this gives, for every anchor.
SearchResult Reference(const RgbImage& image, const RgbImage& picture, int32_t ax, int32_t ay, int64_t s_colour,
                       int64_t s_count) {
  auto packed = [](const RgbImage& im, int32_t x, int32_t y) {
    const uint8_t* p = im.at(x, y);
    return int64_t{p[2]} + 256 * p[1] + 65536 * p[0];
  };
  const int32_t W = image.width, H = image.height, w = picture.width, h = picture.height;
  const int64_t n = int64_t{w} * h;
  const int64_t needed = n * s_count / 100;
  const int64_t allowed_misses = needed == n ? 1 : n - needed + 1;
  const int64_t tolerance = std::abs(s_colour * 16777215 / 100000);
  const int64_t anchor = packed(picture, ax, ay);
  for (int32_t x = 0; x < W; ++x) {
    for (int32_t y = 0; y < H; ++y) {
      if (std::abs(packed(image, x, y) - anchor) > tolerance) continue;
      // Only where the whole picture lies on the image.
      if (x - ax < 0 || y - ay < 0 || x - ax + w > W || y - ay + h > H) continue;
      int64_t hits = 0, misses = 0;
      for (int32_t k = 0; k < w && misses < allowed_misses; ++k) {
        for (int32_t r = 0; r < h; ++r) {
          int32_t px = x + k - ax, py = y + r - ay;
          if (px < 0 || px >= W || py < 0 || py >= H) break;
          if (std::abs(packed(image, px, py) - packed(picture, k, r)) > tolerance) {
            if (++misses >= allowed_misses) break;
          } else if (++hits >= needed) {
            return {x - ax, y - ay};
          }
        }
      }
    }
  }
  return {};
}

TEST(AnchorSearch, GivesWhatTheRulesGiveFromEveryAnchor) {
  std::mt19937 random(3);
  // A few colours near each other, so that many pixels lie close to the
  // tolerances.
  const int64_t bases[] = {0x102030, 0x102040, 0x80FF00, 0x000000};
  auto colour = [&] {
    int64_t c = bases[random() % 4] + static_cast<int64_t>(random() % 90) * (random() % 2 ? 1 : 256);
    return Rgb{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)};
  };
  const int32_t similarities[] = {-20, 0, 1, 50, 90, 99, 100, 101};
  int found = 0;
  // Every other round without the processor's vector instructions.
  const CpuFeatures ways[] = {{true, true, true}, {false, false, false}};
  for (int round = 0; round < 3000; ++round) {
    LimitCpu(ways[round % 2]);
    // Now and then wider than a band of 64 columns, in 32 bits a pixel.
    int32_t W = 1 + static_cast<int32_t>(random() % (round % 7 == 0 ? 150 : 14)), H = 1 + static_cast<int32_t>(random() % 14);
    const int bits = round % 5 == 0 ? 32 : 24;
    int32_t w = 1 + static_cast<int32_t>(random() % 5), h = 1 + static_cast<int32_t>(random() % 5);
    std::vector<Rgb> palette = {colour(), colour(), colour()};
    std::vector<Rgb> image_pixels(static_cast<size_t>(W * H)), picture_pixels(static_cast<size_t>(w * h));
    bool flat = round % 3 == 0;
    for (Rgb& p : image_pixels) p = flat ? palette[0] : palette[random() % 3];
    for (Rgb& p : picture_pixels) p = palette[random() % (flat ? 2 : 3)];
    std::string image =
        MakeBmp(W, H, [&](int32_t x, int32_t y) { return image_pixels[static_cast<size_t>(y * W + x)]; }, bits);
    std::string picture = MakeBmp(w, h, [&](int32_t x, int32_t y) { return picture_pixels[static_cast<size_t>(y * w + x)]; });
    RgbImage decoded_image = DecodeImage(image), decoded_picture = DecodeImage(picture);
    int32_t s_colour = similarities[random() % 8], s_count = similarities[random() % 8];
    for (int32_t ax = 0; ax < w; ++ax) {
      for (int32_t ay = 0; ay < h; ++ay) {
        SearchResult expected = Reference(decoded_image, decoded_picture, ax, ay, s_colour, s_count);
        found += expected.found();
        ASSERT_EQ(AnchorSearch(image, picture, ax, ay, s_colour, s_count), expected)
            << "round " << round << " anchor " << ax << "," << ay << " similarities " << s_colour << "," << s_count;
      }
    }
  }
  LimitCpu(ways[0]);
  EXPECT_GT(found, 100);  // the cases find something often enough to matter
}

TEST(AnchorSearch, AStopGivesUpTheSearch) {
  // The picture is on the screen, but the search was stopped.
  std::string image = MakeBmp(400, 300, Overlay(Noise(1), Noise(2), 300, 200, 10, 8));
  std::string picture = MakeBmp(10, 8, Noise(2));
  int asked = 0;
  StopCheck stop = [&] { return ++asked > 0; };
  EXPECT_EQ(AnchorSearch(image, picture, 0, 0, 100, 100, {}, stop), SearchResult{});
  EXPECT_GT(asked, 0);
  EXPECT_EQ(AnchorSearch(image, picture, 0, 0, 100, 100), (SearchResult{300, 200}));
}

}  // namespace
}  // namespace quillon::vision
