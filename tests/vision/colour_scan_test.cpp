// The colour scans in every way they can go (64, 32, 16 pixels a step, one
// at a time) against a plain pixel-by-pixel test, and the pixels of
// captures of every layout.

#include "vision/colour_scan.h"

#include <gtest/gtest.h>

#include <random>

#include "support/images.h"

namespace quillon::vision {
namespace {

class ScanSteps : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { LimitScanStep(GetParam()); }
  void TearDown() override { LimitScanStep(64); }
};

TEST_P(ScanSteps, MarkAndFindWhatAPlainTestFinds) {
  std::mt19937 random(static_cast<uint32_t>(GetParam()));
  auto byte = [&] { return static_cast<uint8_t>(random()); };
  for (int round = 0; round < 400; ++round) {
    size_t count = random() % 230;
    // Few values, so pixels fall on the ranges' bounds often.
    std::vector<uint8_t> pixels(count * 3 + 1);
    for (uint8_t& b : pixels) b = static_cast<uint8_t>(40 * (random() % 7));
    std::vector<ColourRange> ranges(1 + random() % 10);  // up to 8 in registers, then one by one
    for (ColourRange& r : ranges) {
      for (int c = 0; c < 3; ++c) {
        uint8_t a = byte(), b = byte();
        r.low[c] = std::min(a, b);
        r.high[c] = std::max(a, b);
      }
    }
    SCOPED_TRACE(std::to_string(round) + ": " + std::to_string(count) + " pixels, " + std::to_string(ranges.size()) +
                 " ranges");
    // Bits of the last word past the pixels start set: they must come back
    // clear.
    std::vector<uint64_t> bits((count + 63) / 64, ~uint64_t{0}), plain(bits.size(), 0);
    size_t first = count;
    for (size_t i = count; i-- > 0;) {
      if (InRanges(&pixels[i * 3], ranges)) {
        plain[i / 64] |= uint64_t{1} << (i % 64);
        first = i;
      }
    }
    MarkInRanges(pixels.data(), count, ranges, bits.data());
    EXPECT_EQ(bits, plain);
    EXPECT_EQ(FirstInRanges(pixels.data(), count, ranges), first);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryStep, ScanSteps, ::testing::Values(64, 32, 16, 1));

TEST(CapturePixels, ReadsEveryLayoutTopRowFirst) {
  auto pixel = testing::Noise(4);
  // The same picture stored from its top row, as a negative height says.
  BmpImage top_down = testing::MakeBmp(7, 5, pixel);
  size_t stride = platform::BmpStride(7, 24);
  for (size_t y = 0; y < 2; ++y) {
    std::swap_ranges(top_down.begin() + static_cast<ptrdiff_t>(54 + y * stride),
                     top_down.begin() + static_cast<ptrdiff_t>(54 + (y + 1) * stride),
                     top_down.begin() + static_cast<ptrdiff_t>(54 + (4 - y) * stride));
  }
  platform::PutLe32(top_down.data() + 22, static_cast<uint32_t>(-5));
  const std::pair<const char*, BmpImage> layouts[] = {
      {"24 bits", testing::MakeBmp(7, 5, pixel, 24)}, {"32 bits", testing::MakeBmp(7, 5, pixel, 32)}, {"top down", top_down}};
  for (const auto& [name, bmp] : layouts) {
    SCOPED_TRACE(name);
    CapturePixels capture(bmp);
    ASSERT_FALSE(capture.empty());
    const PixelRows& rows = capture.rows();
    EXPECT_EQ(rows.width, 7);
    EXPECT_EQ(rows.height, 5);
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < 7; ++x) {
        testing::Rgb c = pixel(x, y);
        const uint8_t* p = rows.at(x, y);
        EXPECT_EQ((testing::Rgb{p[2], p[1], p[0]}), c);
      }
    }
  }
  EXPECT_TRUE(CapturePixels("").empty());
  EXPECT_TRUE(CapturePixels("BM not a picture").empty());
}

}  // namespace
}  // namespace quillon::vision
