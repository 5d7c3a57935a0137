#include "vision/anchor_search.h"

#include <gtest/gtest.h>

#include "support/images.h"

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

TEST(RandomAnchorSearch, PictureMayHangOverTheEdge) {
  // The picture's right half shows at the image's left edge; half of its
  // pixels are enough at similarity 50.
  testing::PixelFunction picture = Noise(3);
  std::string image = MakeBmp(40, 20, [&](int32_t x, int32_t y) {
    return (x < 5 && y >= 2 && y < 12) ? picture(x + 5, y - 2) : Rgb{0, 0, 0};
  });
  SearchResult found = RandomAnchorSearch(image, MakeBmp(10, 10, picture), 100, true, 50, true);
  if (found.found()) {  // unless the anchor fell on the hidden half
    EXPECT_EQ(found, (SearchResult{-5, 2}));
  }
  int misses = 0;
  for (int round = 0; round < 30; ++round) {
    misses += !RandomAnchorSearch(image, MakeBmp(10, 10, picture), 100, true, 50, true).found();
  }
  EXPECT_LT(misses, 30);
}

}  // namespace
}  // namespace quillon::vision
