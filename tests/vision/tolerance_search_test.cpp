#include "vision/tolerance_search.h"

#include <gtest/gtest.h>

#include <cmath>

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

ToleranceResult Whole(const std::string& image, const std::string& picture, const char* delta = "111111",
                      int similarity = 90, int direction = 0) {
  return TolerancePixelSearch(image, picture, 0, 0, 100000, 100000, delta, similarity, direction);
}

// Black, far from the colours the tests look for.
testing::PixelFunction Black() {
  return [](int32_t, int32_t) { return Rgb{0, 0, 0}; };
}

TEST(TolerancePixelSearch, AStopGivesUpTheSearch) {
  std::string image = MakeBmp(300, 200, Overlay(Noise(1), Noise(2), 250, 150, 12, 10));
  std::string picture = MakeBmp(12, 10, Noise(2));
  int asked = 0;
  StopCheck stop = [&] { return ++asked > 0; };
  ToleranceResult stopped = TolerancePixelSearch(image, picture, 0, 0, 299, 199, "111111", 90, 0, stop);
  EXPECT_EQ(stopped.code, 0);
  EXPECT_EQ(stopped.point, SearchResult{});
  EXPECT_GT(asked, 0);
  EXPECT_EQ(Whole(image, picture).point, (SearchResult{250, 150}));
}

TEST(TolerancePixelSearch, ToleranceAndSimilarity) {
  Rgb base{100, 100, 100};
  struct {
    const char* delta;
    int similarity;
    int dr, dg, db;
    bool found;
  } cases[] = {
      {"111111", 90, 17, 17, -17, true},   {"111111", 90, 18, 0, 0, false},  {"111111", 90, 0, 0, 18, false},
      {"111111", 100, 17, 17, 17, true},   {"000000", 90, 25, 25, 25, true}, {"000000", 90, 26, 26, 26, false},
      {"000000", 100, 1, 0, 0, false},     {"000000", 150, 0, 0, 0, true},   {"000000", 150, 0, 1, 0, false},
      {"0000ff", 90, 0, 0, 200, true},     {"0000ff", 90, 36, 0, 0, true},   {"0000ff", 90, 37, 0, 0, false},
      {"00ff00", 100, 0, 99, 0, true},     {"00FF00", 100, 0, 99, 1, false}, {"1", 100, 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.delta) + " " + std::to_string(c.dr) + "," + std::to_string(c.dg) + "," +
                 std::to_string(c.db));
    Rgb shifted{static_cast<uint8_t>(base.r + c.dr), static_cast<uint8_t>(base.g + c.dg),
                static_cast<uint8_t>(base.b + c.db)};
    // A picture of two pixels: the tested colour and a marker beside it.
    Rgb marker{7, 77, 177};
    auto pair = [&](Rgb first) { return [=](int32_t x, int32_t) { return x == 0 ? first : marker; }; };
    std::string image = MakeBmp(20, 10, Overlay(Black(), pair(shifted), 7, 3, 2, 1));
    ToleranceResult r = Whole(image, MakeBmp(2, 1, pair(base)), c.delta, c.similarity);
    EXPECT_EQ(r.code, c.found ? 1 : 0);
    if (c.found) {
      EXPECT_EQ(r.point, (SearchResult{7, 3}));
    }
  }
}

TEST(TolerancePixelSearch, TransparentCornersAndDirections) {
  // A white-cornered picture: its white pixels match anything.
  auto cross = [](int32_t x, int32_t y) { return (x == 2 || y == 2) ? Rgb{200, 0, 0} : Rgb{255, 255, 255}; };
  std::string image = MakeBmp(40, 30, Overlay(Overlay(Noise(2), cross, 5, 4, 5, 5), cross, 20, 21, 5, 5));
  std::string picture = MakeBmp(5, 5, cross);
  EXPECT_EQ(Whole(image, picture, "000000", 100, 0).point, (SearchResult{5, 4}));
  EXPECT_EQ(Whole(image, picture, "000000", 100, 1).point, (SearchResult{20, 21}));
  EXPECT_EQ(Whole(image, picture, "000000", 100, 2).point, (SearchResult{5, 4}));
  EXPECT_EQ(Whole(image, picture, "000000", 100, 3).point, (SearchResult{20, 21}));
  EXPECT_EQ(Whole(image, picture, "000000", 100, 9).point, (SearchResult{20, 21}));
  // Of one colour everywhere, the picture matches at the first position.
  EXPECT_EQ(Whole(image, Solid(3, 3, Rgb{1, 2, 3}), "000000", 100, 3).point, (SearchResult{37, 27}));
}

TEST(TolerancePixelSearch, RectanglesAndRefusals) {
  std::string image = MakeBmp(40, 30, Overlay(Noise(3), Noise(4), 10, 12, 6, 5));
  std::string picture = MakeBmp(6, 5, Noise(4));
  auto in = [&](uint32_t l, uint32_t t, uint32_t r, uint32_t b) {
    return TolerancePixelSearch(image, picture, l, t, r, b, "000000", 100, 0);
  };
  EXPECT_EQ(in(10, 12, 15, 16).code, 1);
  EXPECT_EQ(in(10, 12, 14, 16).code, -1);  // one pixel narrower than the picture
  EXPECT_EQ(in(11, 0, 39, 29).code, 0);
  EXPECT_EQ(in(0xFFFFFFFB, 0, 39, 29).code, -1);  // a negative left is past the right edge
  EXPECT_EQ(in(0, 0, 0, 0).code, -1);
  EXPECT_EQ(TolerancePixelSearch(picture, image, 0, 0, 99, 99, "000000", 100, 0).code, -1);
  EXPECT_EQ(TolerancePixelSearch(image, picture, 0, 0, 99, 99, "", 100, 0).code, 0);
  EXPECT_EQ(TolerancePixelSearch("PNG...", picture, 0, 0, 99, 99, "000000", 100, 0).code, 0);
  EXPECT_EQ(TolerancePixelSearch(image, "", 0, 0, 99, 99, "000000", 100, 0).point, SearchResult{});
  // A 32-bit capture is read as 24-bit.
  std::string image32 = MakeBmp(40, 30, Overlay(Noise(3), Noise(4), 10, 12, 6, 5), 32);
  EXPECT_EQ(TolerancePixelSearch(image32, picture, 0, 0, 39, 29, "000000", 100, 0).point, (SearchResult{10, 12}));
}

// The rules as written, one pixel after the other, to hold the fast search
// to: the same answer for every image, picture and setting.
ToleranceResult Reference(const std::string& image_bytes, const std::string& picture_bytes, uint32_t left,
                          uint32_t top, uint32_t right, uint32_t bottom, const char* delta, int s, int direction) {
  RgbImage image = DecodeImage(image_bytes), picture = DecodeImage(picture_bytes);
  uint32_t W = static_cast<uint32_t>(image.width), H = static_cast<uint32_t>(image.height);
  uint32_t w = static_cast<uint32_t>(picture.width), h = static_cast<uint32_t>(picture.height);
  if (h > H || w > W) return {-1, {}};
  if (left >= W) left = W - 1;
  if (top >= H) top = H - 1;
  if (right < left) right = left;
  if (bottom < top) bottom = top;
  if (right >= W) right = W - 1;
  if (bottom >= H) bottom = H - 1;
  if (left + w - 1 > right || top + h - 1 > bottom) return {-1, {}};
  right -= w - 1;
  bottom -= h - 1;
  s = std::min(s, 100);
  int d[3];  // blue, green, red
  d[2] = std::stoi(std::string(delta).substr(0, 2), nullptr, 16);
  d[1] = std::stoi(std::string(delta).substr(2, 2), nullptr, 16);
  d[0] = std::stoi(std::string(delta).substr(4, 2), nullptr, 16);
  int k = (d[0] == 0) + (d[1] == 0) + (d[2] == 0);
  double scale = k == 1 ? 255 : k == 2 ? 360 : 441;
  int64_t limit = static_cast<int64_t>(std::ceil(std::pow((100 - s) * scale, 2) / 10000));
  auto pass = [&](const uint8_t* p, const uint8_t* q) {
    int64_t sum = 0;
    for (int c = 0; c < 3; ++c) {
      int diff = p[c] - q[c];
      if (d[c] > 0) {
        if (std::abs(diff) > d[c]) return false;
      } else if (s == 100) {
        if (diff != 0) return false;
      } else {
        sum += diff * diff;
      }
    }
    return s == 100 || k == 0 || sum <= limit;
  };
  auto same = [](const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; };
  const uint8_t* key = picture.at(0, 0);
  bool transparent = same(key, picture.at(static_cast<int32_t>(w) - 1, 0)) &&
                     same(key, picture.at(0, static_cast<int32_t>(h) - 1)) &&
                     same(key, picture.at(static_cast<int32_t>(w) - 1, static_cast<int32_t>(h) - 1));
  for (uint32_t i = 0; i <= bottom - top; ++i) {
    uint32_t y = (direction == 1 || direction >= 3) ? bottom - i : top + i;
    for (uint32_t j = 0; j <= right - left; ++j) {
      uint32_t x = (direction == 2 || direction >= 3) ? right - j : left + j;
      bool all = true;
      for (uint32_t py = 0; py < h && all; ++py) {
        for (uint32_t px = 0; px < w && all; ++px) {
          const uint8_t* p = picture.at(static_cast<int32_t>(px), static_cast<int32_t>(py));
          if (transparent && same(p, key)) continue;
          all = pass(p, image.at(static_cast<int32_t>(x + px), static_cast<int32_t>(y + py)));
        }
      }
      if (all) return {1, {static_cast<int32_t>(x), static_cast<int32_t>(y)}};
    }
  }
  return {0, {}};
}

TEST(TolerancePixelSearch, GivesExactlyWhatTheRulesGive) {
  // Images of a few colours, so that near and partial matches abound.
  std::mt19937 random(11);
  const char* deltas[] = {"000000", "111111", "0a0000", "000a0a", "ffffff", "050505"};
  const int similarities[] = {100, 97, 90, 60, 0, 150};
  // Rounds alike on each of the ways the processor may allow.
  const CpuFeatures ways[] = {{true, true, true}, {true, false, false}, {false, false, false}};
  for (int round = 0; round < 900; ++round) {
    LimitCpu(ways[round % 3]);
    int32_t W = 20 + static_cast<int32_t>(random() % (round % 4 == 1 ? 200 : 60)), H = 5 + static_cast<int32_t>(random() % 12);
    int32_t w = 1 + static_cast<int32_t>(random() % 4), h = 1 + static_cast<int32_t>(random() % 3);
    uint32_t seed = static_cast<uint32_t>(random());
    // Every fourth round a flat screen but for one pixel in 50, and so a
    // picture flat but for a pixel or none.
    const bool flat = round % 4 == 0;
    auto few = [seed, flat](int32_t x, int32_t y) {
      Rgb n = Noise(seed)(x, y);
      if (flat && n.r % 50 != 0) return Rgb{100, 100, 100};
      return Rgb{static_cast<uint8_t>(100 + (n.r % 3) * 8), static_cast<uint8_t>(100 + (n.g % 2) * 8),
                 static_cast<uint8_t>(100 + (n.b % 2) * 30)};
    };
    std::string image = MakeBmp(W, H, few);
    int32_t px = static_cast<int32_t>(random() % static_cast<uint32_t>(W - w + 1));
    int32_t py = static_cast<int32_t>(random() % static_cast<uint32_t>(H - h + 1));
    std::string picture = MakeBmp(w, h, [&](int32_t x, int32_t y) { return few(x + px, y + py); });
    uint32_t left = random() % 10, top = random() % 3;
    uint32_t right = static_cast<uint32_t>(W) - random() % 10, bottom = static_cast<uint32_t>(H) - random() % 3;
    const char* delta = deltas[random() % 6];
    int s = similarities[random() % 6];
    int direction = static_cast<int>(random() % 5);
    SCOPED_TRACE(::testing::Message() << "round " << round << " " << W << "x" << H << " picture " << w << "x" << h
                                      << " " << delta << " s" << s << " dir" << direction);
    ToleranceResult fast = TolerancePixelSearch(image, picture, left, top, right, bottom, delta, s, direction);
    ToleranceResult slow = Reference(image, picture, left, top, right, bottom, delta, s, direction);
    LimitCpu(ways[0]);
    ASSERT_EQ(fast.code, slow.code);
    if (fast.code == 1) {
      ASSERT_EQ(fast.point, slow.point);
    }
  }
}

}  // namespace
}  // namespace quillon::vision
