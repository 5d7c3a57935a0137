// Colour and multi-point colour searches on pictures of known pixels, and
// against a plain pixel-by-pixel search on random ones.

#include "plugins/dm/colour_search.h"

#include <gtest/gtest.h>

#include <random>

#include "plugins/dm/search_area.h"
#include "support/images.h"

namespace quillon::plugins {
namespace {

using testing::MakeBmp;
using testing::Rgb;

std::string At(vision::SearchResult r) { return std::to_string(r.x) + "," + std::to_string(r.y); }

ColourRanges Colours(const char* text, double similarity = 1.0) {
  return ParseColourDescription(text, SimilarityWidening(similarity)).value();
}

// A grey 300 x 200 screen with red pixels at (120, 50) and (40, 150), and a
// red-green-blue pattern at (200, 120): red, green two right and one down,
// blue one left and three down.
class ColourSearch : public ::testing::Test {
 protected:
  ColourSearch()
      : screen(MakeBmp(300, 200, [](int32_t x, int32_t y) {
          if ((x == 120 && y == 50) || (x == 40 && y == 150) || (x == 200 && y == 120)) return Rgb{255, 0, 0};
          if (x == 202 && y == 121) return Rgb{0, 255, 0};
          if (x == 199 && y == 123) return Rgb{0, 0, 255};
          if (x == 10 && y == 10) return Rgb{250, 5, 5};  // nearly red
          return Rgb{128, 128, 128};
        })) {}

  vision::CapturePixels screen;
  const platform::Rect whole{0, 0, 300, 200};
};

TEST_F(ColourSearch, FindsTheFirstPixelInTheDirectionsOrder) {
  struct {
    const char* name;
    platform::Rect region;
    const char* colours;
    double similarity;
    int direction;
    const char* expected;
  } cases[] = {
      {"top first", whole, "ff0000", 1.0, 0, "120,50"},
      {"bottom first", whole, "ff0000", 1.0, 1, "40,150"},
      {"right first", whole, "ff0000", 1.0, 2, "120,50"},
      {"bottom and right first", whole, "ff0000", 1.0, 3, "40,150"},
      {"a similarity widens the colour", whole, "ff0000", 0.9, 0, "10,10"},
      {"so does a deviation", whole, "ff0000-050505", 1.0, 0, "10,10"},
      {"one of several colours", whole, "0000ff|00ff00", 1.0, 0, "202,121"},
      {"inside a region", {100, 100, 300, 200}, "ff0000", 1.0, 0, "200,120"},
      {"right and bottom are past the region", {0, 0, 120, 51}, "ff0000", 1.0, 0, "-1,-1"},
      {"a region past the screen is cut to it", {-50, 140, 5000, 5000}, "ff0000", 1.0, 0, "40,150"},
      {"an empty region", {0, 0, 0, 0}, "ff0000", 1.0, 0, "-1,-1"},
      {"a colour that is not there", whole, "00ffff", 1.0, 0, "-1,-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(At(FindColour(screen.rows(), c.region, Colours(c.colours, c.similarity), c.direction)), c.expected);
  }
}

TEST_F(ColourSearch, FindsThePatternWhereEveryPointHolds) {
  struct {
    const char* name;
    platform::Rect region;
    const char* points;
    const char* expected;
  } cases[] = {
      {"all points", whole, "2|1|00ff00,-1|3|0000ff", "200,120"},
      {"no points: the first colour alone", whole, "", "120,50"},
      {"a point that does not hold", whole, "2|1|00ff00,-1|3|00ff00", "-1,-1"},
      {"a point outside the region", {0, 0, 300, 123}, "2|1|00ff00,-1|3|0000ff", "-1,-1"},
      {"the region just holding them", {199, 120, 203, 124}, "2|1|00ff00,-1|3|0000ff", "200,120"},
      {"a point of several colours", whole, "2|1|0000ff|00ff00", "200,120"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<OffsetPoint> points = ParseOffsetPoints(c.points).value();
    EXPECT_EQ(At(FindMultiColour(screen.rows(), c.region, Colours("ff0000"), points, 0)), c.expected);
  }
}

// Every candidate pixel looked at one by one, in the direction's order.
vision::SearchResult PlainSearch(const vision::PixelRows& pixels, const platform::Rect& r, const ColourRanges& first,
                                 const std::vector<OffsetPoint>& points, int direction) {
  bool up = direction == 1 || direction >= 3, left = direction == 2 || direction >= 3;
  for (int32_t i = 0; i < r.bottom - r.top; ++i) {
    int32_t y = up ? r.bottom - 1 - i : r.top + i;
    for (int32_t k = 0; k < r.right - r.left; ++k) {
      int32_t x = left ? r.right - 1 - k : r.left + k;
      if (!vision::InRanges(pixels.at(x, y), first)) continue;
      bool all = true;
      for (const OffsetPoint& p : points) {
        int32_t px = x + p.dx, py = y + p.dy;
        all = all && px >= r.left && px < r.right && py >= r.top && py < r.bottom &&
              vision::InRanges(pixels.at(px, py), p.colours);
      }
      if (all) return {x, y};
    }
  }
  return {};
}

TEST(ColourSearchOnRandomScreens, AgreesWithAPlainSearch) {
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    // Few colours, so patterns occur; widths that are and are not whole
    // steps of the many-pixel scan.
    int32_t width = 1 + static_cast<int32_t>(random() % 150), height = 1 + static_cast<int32_t>(random() % 12);
    std::vector<Rgb> palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {20, 20, 20}};
    std::vector<Rgb> pixels;
    for (int32_t i = 0; i < width * height; ++i) pixels.push_back(palette[random() % palette.size()]);
    vision::CapturePixels screen(
        MakeBmp(width, height, [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(y * width + x)]; }));
    auto below = [&](int n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    platform::Rect region{below(5), below(3), width - below(5), height - below(3)};
    std::string points_text;
    for (int n = below(3); n > 0; --n) {
      points_text += (points_text.empty() ? "" : ",") + std::to_string(below(7) - 3) + "|" +
                     std::to_string(below(5) - 2) + "|" + (below(2) ? "ff0000" : "00ff00|000000-161616");
    }
    int direction = below(4);
    SCOPED_TRACE(std::to_string(round) + ": " + std::to_string(width) + "x" + std::to_string(height) + " " +
                 points_text);
    std::vector<OffsetPoint> points = ParseOffsetPoints(points_text).value();
    ColourRanges first = Colours("ff0000|141414");
    std::optional<platform::Rect> area = ClampRegion(region, width, height);
    vision::SearchResult plain = area ? PlainSearch(screen.rows(), *area, first, points, direction) : vision::SearchResult{};
    EXPECT_EQ(At(FindMultiColour(screen.rows(), region, first, points, direction)), At(plain));
    if (points.empty()) {
      EXPECT_EQ(At(FindColour(screen.rows(), region, first, direction)), At(plain));
    }
  }
}

}  // namespace
}  // namespace quillon::plugins
