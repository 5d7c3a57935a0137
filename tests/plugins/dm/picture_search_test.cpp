// The picture search: transparency, tolerance, the share of pixels that
// must match, the region and the direction; and against a plain
// place-by-place search on random pictures.

#include "plugins/dm/picture_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/images.h"
#include "vision/colour_scan.h"

namespace quillon::plugins {
namespace {

using testing::MakeBmp;
using testing::Rgb;

std::string At(vision::SearchResult r) { return std::to_string(r.x) + "," + std::to_string(r.y); }

constexpr std::array<uint8_t, 3> k17{17, 17, 17};
constexpr std::array<uint8_t, 3> kExact{0, 0, 0};

// A 7 x 5 picture: a white frame (its corners one colour: transparent)
// around colour noise.
Rgb Picture(int32_t x, int32_t y) {
  if (x == 0 || y == 0 || x == 6 || y == 4) return {255, 255, 255};
  return testing::Noise(9)(x, y);
}

vision::RgbImage Decoded(const testing::PixelFunction& f, int32_t w, int32_t h) {
  return vision::DecodeBmp(MakeBmp(w, h, f));
}

class PictureSearch : public ::testing::Test {
 protected:
  // A dark 200 x 120 screen with the picture's inside at (40, 30) (so the
  // picture's corner at (39, 29)) and again at (150, 90).
  static Rgb Screen(int32_t x, int32_t y, const testing::PixelFunction& inside) {
    for (auto [px, py] : {std::pair{39, 29}, std::pair{149, 89}}) {
      if (x > px && x < px + 6 && y > py && y < py + 4) return inside(x - px, y - py);
    }
    return {10, 20, 30};
  }

  vision::SearchResult find(const testing::PixelFunction& inside, double similarity,
                            const std::array<uint8_t, 3>& tolerance = k17, platform::Rect region = {0, 0, 200, 120},
                            int direction = 0) {
    vision::CapturePixels screen(MakeBmp(200, 120, [&](int32_t x, int32_t y) { return Screen(x, y, inside); }));
    return FindPicture(screen.rows(), region, picture, tolerance, similarity, direction);
  }

  vision::RgbImage picture = Decoded(Picture, 7, 5);
};

TEST_F(PictureSearch, TransparentCornersToleranceAndShare) {
  auto shifted = [](int by, int pixels) {
    return [=](int32_t x, int32_t y) {
      Rgb c = Picture(x, y);
      if (y * 7 + x >= 8 + pixels) return c;  // the first `pixels` inside pixels shifted
      return Rgb{static_cast<uint8_t>(c.r + (c.r < 128 ? by : -by)), c.g, c.b};
    };
  };
  struct {
    const char* name;
    testing::PixelFunction inside;
    double similarity;
    std::array<uint8_t, 3> tolerance;
    const char* expected;
  } cases[] = {
      {"the frame is transparent", Picture, 1.0, k17, "39,29"},
      {"17 off is within the tolerance", shifted(17, 15), 1.0, k17, "39,29"},
      {"18 off is not", shifted(18, 1), 1.0, k17, "-1,-1"},
      {"exact: 1 off is not", shifted(1, 1), 1.0, kExact, "-1,-1"},
      // 15 pixels compared: 0.9 lets 1 fail, 0.8 lets 3.
      {"one pixel off at 0.9", shifted(100, 1), 0.9, k17, "39,29"},
      {"two pixels off at 0.9", shifted(100, 2), 0.9, k17, "-1,-1"},
      {"three pixels off at 0.8", shifted(100, 3), 0.8, k17, "39,29"},
      {"four pixels off at 0.8", shifted(100, 4), 0.8, k17, "-1,-1"},
      {"a similarity above 1 is 1", shifted(100, 1), 1.5, k17, "-1,-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(At(find(c.inside, c.similarity, c.tolerance)), c.expected);
  }
}

TEST_F(PictureSearch, RegionAndDirection) {
  struct {
    const char* name;
    platform::Rect region;
    int direction;
    const char* expected;
  } cases[] = {
      {"from the top", {0, 0, 200, 120}, 0, "39,29"},
      {"from the bottom", {0, 0, 200, 120}, 1, "149,89"},
      {"the region holds the whole picture", {39, 29, 46, 34}, 0, "39,29"},
      {"one pixel too narrow", {39, 29, 45, 34}, 0, "-1,-1"},
      {"one pixel too low", {39, 29, 46, 33}, 0, "-1,-1"},
      {"the second place only", {100, 0, 200, 120}, 0, "149,89"},
      {"a region past the screen", {120, 60, 900, 900}, 0, "149,89"},
      {"an empty region", {50, 50, 50, 80}, 0, "-1,-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(At(find(Picture, 1.0, k17, c.region, c.direction)), c.expected);
  }
}

TEST_F(PictureSearch, OpaqueCornersAreCompared) {
  // Corners of different colours: nothing is transparent, and the white
  // frame is not on the screen.
  picture = Decoded([](int32_t x, int32_t y) { return x == 6 && y == 4 ? Rgb{0, 0, 0} : Picture(x, y); }, 7, 5);
  EXPECT_EQ(At(find(Picture, 1.0)), "-1,-1");
  // A picture of one colour everywhere is all transparent: the region's
  // first place.
  picture = Decoded([](int32_t, int32_t) { return Rgb{1, 2, 3}; }, 4, 4);
  EXPECT_EQ(At(find(Picture, 1.0, k17, {5, 6, 100, 100})), "5,6");
}

// The rule, plainly: every place of the region compared pixel by pixel, in
// the search's order.
vision::SearchResult PlainSearch(const vision::PixelRows& pixels, const platform::Rect& region,
                                 const vision::RgbImage& picture, const std::array<uint8_t, 3>& tolerance,
                                 double similarity, int direction) {
  const int32_t w = picture.width, h = picture.height;
  const platform::Rect r{std::max(region.left, 0), std::max(region.top, 0), std::min(region.right, pixels.width),
                         std::min(region.bottom, pixels.height)};
  if (picture.empty() || w > r.right - r.left || h > r.bottom - r.top) return {};
  auto same = [](const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; };
  const uint8_t* corner = picture.at(0, 0);
  bool transparent = same(picture.at(w - 1, 0), corner) && same(picture.at(0, h - 1), corner) &&
                     same(picture.at(w - 1, h - 1), corner);
  int64_t compared = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) compared += !(transparent && same(picture.at(x, y), corner));
  }
  double share = 1 - std::clamp(similarity, 0.0, 1.0);
  int64_t allowed = similarity >= 1 ? 0 : static_cast<int64_t>(share * static_cast<double>(compared) + 1e-6);
  bool up = direction == 1 || direction >= 3, left = direction == 2 || direction >= 3;
  for (int32_t i = 0; i <= r.bottom - h - r.top; ++i) {
    int32_t y = up ? r.bottom - h - i : r.top + i;
    for (int32_t k = 0; k <= r.right - w - r.left; ++k) {
      int32_t x = left ? r.right - w - k : r.left + k;
      int64_t failed = 0;
      for (int32_t py = 0; py < h; ++py) {
        for (int32_t px = 0; px < w; ++px) {
          const uint8_t* p = picture.at(px, py);
          if (transparent && same(p, corner)) continue;
          const uint8_t* q = pixels.at(x + px, y + py);
          for (size_t c = 0; c < 3; ++c) {
            if (std::abs(p[c] - q[c]) > tolerance[c]) {
              ++failed;
              break;
            }
          }
        }
      }
      if (failed <= allowed) return {x, y};
    }
  }
  return {};
}

TEST(PictureSearchOnRandomScreens, AgreesWithAPlainSearch) {
  std::mt19937 random(11);
  auto below = [&](int n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  for (int round = 0; round < 200; ++round) {
    // Three grey levels, 40 apart: a tolerance of 17 keeps them apart.
    int32_t width = 3 + below(140), height = 2 + below(10);
    std::vector<Rgb> pixels;
    for (int32_t i = 0; i < width * height; ++i) {
      auto v = static_cast<uint8_t>(40 * below(3) + below(10));
      pixels.push_back({v, v, v});
    }
    auto pixel = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(y * width + x)]; };
    vision::CapturePixels screen(MakeBmp(width, height, pixel));
    int32_t w = 1 + below(std::min(width, 5)), h = 1 + below(std::min(height, 3));
    int32_t px = below(width - w + 1), py = below(height - h + 1);
    vision::RgbImage picture = Decoded([&](int32_t x, int32_t y) { return pixel(px + x, py + y); }, w, h);
    double similarity = std::array{1.0, 0.9, 0.75, 0.5, 0.3}[static_cast<size_t>(below(5))];
    platform::Rect region{below(3), below(2), width - below(3), height - below(2)};
    int direction = below(4);
    SCOPED_TRACE(std::to_string(round) + ": " + std::to_string(width) + "x" + std::to_string(height) + ", picture " +
                 std::to_string(w) + "x" + std::to_string(h) + ", similarity " + std::to_string(similarity));
    vision::SearchResult plain = PlainSearch(screen.rows(), region, picture, k17, similarity, direction);
    EXPECT_EQ(At(FindPicture(screen.rows(), region, picture, k17, similarity, direction)), At(plain));
  }
}

// Screens of a few colours (near ones among them, and the extremes) with
// some noise; pictures cut from them, at their borders too, or made up,
// with pixels changed in one channel or all, corners of one colour, one
// colour everywhere, larger than the region; every tolerance, similarity,
// region and direction: against the plain rule, for each step of places
// the processor may take.
class PictureSearchAtEachStep : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { vision::LimitScanStep(GetParam()); }
  void TearDown() override { vision::LimitScanStep(64); }
};

TEST_P(PictureSearchAtEachStep, AgreesWithThePlainRule) {
  std::mt19937 random(23);
  auto below = [&](int n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  auto byte = [&] { return static_cast<uint8_t>(std::array{0, 255, below(256), below(256)}[static_cast<size_t>(below(4))]); };
  auto colour = [&] { return Rgb{byte(), byte(), byte()}; };
  for (int round = 0; round < 400; ++round) {
    // Now and then a picture of so many pixels that a row's quick test
    // takes several looks at `stop`.
    const bool big = round % 100 == 99;
    const int32_t width = big ? 200 + below(80) : 1 + below(200), height = big ? 129 + below(4) : 1 + below(16);
    std::vector<Rgb> palette = {colour(), colour()};
    for (int n = below(4); n > 0; --n) palette.push_back(below(2) ? colour() : [&] {
      Rgb near = palette[0];
      near.g = static_cast<uint8_t>(std::clamp(near.g + below(61) - 30, 0, 255));
      return near;
    }());
    const int noise = below(4);  // in 8
    std::vector<Rgb> pixels;
    for (int32_t i = 0; i < width * height; ++i) {
      pixels.push_back(below(8) < noise ? colour() : palette[static_cast<size_t>(below(static_cast<int>(palette.size())))]);
    }
    auto pixel = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(y * width + x)]; };
    vision::CapturePixels screen(MakeBmp(width, height, pixel));

    const int32_t w = big ? 128 : 1 + below(std::min(width, 8) + 1), h = big ? 128 : 1 + below(std::min(height, 6) + 1);
    std::vector<Rgb> art;
    if (w <= width && h <= height && below(5) != 0) {
      int32_t px = std::array{0, width - w, below(width - w + 1)}[static_cast<size_t>(below(3))];
      int32_t py = std::array{0, height - h, below(height - h + 1)}[static_cast<size_t>(below(3))];
      for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) art.push_back(pixel(px + x, py + y));
      }
    } else {
      for (int32_t i = 0; i < w * h; ++i) art.push_back(palette[static_cast<size_t>(below(2))]);
    }
    for (int changes = below(w * h / 3 + 2); changes > 0; --changes) {
      Rgb& p = art[static_cast<size_t>(below(w * h))];
      if (below(2)) {
        p = colour();
      } else {
        (below(3) == 0 ? p.b : below(2) ? p.g : p.r) = byte();
      }
    }
    switch (below(6)) {
      case 0:  // corners of one colour: transparent
        for (size_t i : {size_t{0}, static_cast<size_t>(w - 1), static_cast<size_t>(w * (h - 1)), art.size() - 1}) {
          art[i] = art[0];
        }
        break;
      case 1:  // one colour everywhere
        std::fill(art.begin(), art.end(), art[0]);
        break;
    }
    vision::RgbImage picture = Decoded([&](int32_t x, int32_t y) { return art[static_cast<size_t>(y * w + x)]; }, w, h);

    std::array<uint8_t, 3> tolerance;
    for (uint8_t& t : tolerance) t = std::array<uint8_t, 6>{0, 3, 17, 17, 40, 100}[static_cast<size_t>(below(6))];
    const double similarity =
        std::array{1.0, 0.99, 0.95, 0.9, 0.9, 0.85, 0.8, 0.75, 0.6, 0.5, 0.3, 0.0, -1.0, 1.5}[static_cast<size_t>(below(14))];
    platform::Rect region{below(4) - 1, below(3) - 1, width - below(4) + 1, height - below(3) + 1};
    const int direction = below(6) - 1;
    SCOPED_TRACE("round " + std::to_string(round) + ": screen " + std::to_string(width) + "x" + std::to_string(height) +
                 ", picture " + std::to_string(w) + "x" + std::to_string(h) + ", similarity " +
                 std::to_string(similarity) + ", direction " + std::to_string(direction));
    EXPECT_EQ(At(FindPicture(screen.rows(), region, picture, tolerance, similarity, direction)),
              At(PlainSearch(screen.rows(), region, picture, tolerance, similarity, direction)));
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, PictureSearchAtEachStep, ::testing::Values(64, 32, 16, 1));

}  // namespace
}  // namespace quillon::plugins
