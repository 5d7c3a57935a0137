#include "vision/crop.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/images.h"
#include "support/temp_folder.h"

namespace quillon::vision {
namespace {

using testing::MakeBmp;
using testing::Noise;
using testing::PixelOf;

TEST(CropImage, RectanglesAsTheyArePromised) {
  std::string screen = MakeBmp(1920, 1080, Noise(4));
  std::string crop = CropImage(screen, 100, 50, 200, 80);
  EXPECT_EQ(ImageWidth(crop), 200);
  EXPECT_EQ(ImageHeight(crop), 80);
  EXPECT_EQ(PixelOf(crop, 0, 0), PixelOf(screen, 100, 50));
  EXPECT_EQ(PixelOf(crop, 199, 79), PixelOf(screen, 299, 129));

  std::string corner = CropImage(screen, 1900, 1070, 100, 100);
  EXPECT_EQ(ImageWidth(corner), 20);
  EXPECT_EQ(ImageHeight(corner), 10);
  EXPECT_EQ(PixelOf(corner, 19, 9), PixelOf(screen, 1919, 1079));

  std::string left = CropImage(screen, -5, 3, 40, 10);
  EXPECT_EQ(ImageWidth(left), 40);
  EXPECT_EQ(PixelOf(left, 0, 0), PixelOf(screen, 0, 3));

  struct {
    int32_t x, y, w, h;
  } refused[] = {{0, 0, 0, 10}, {0, 0, 10, -1}, {1921, 0, 5, 5}, {0, 1081, 5, 5}, {1920, 0, 5, 5}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.x);
    EXPECT_EQ(CropImage(screen, r.x, r.y, r.w, r.h), "");
  }
}

TEST(CropImage, DepthsAndColourTable) {
  std::string bmp32 = MakeBmp(30, 20, Noise(5), 32);
  std::string crop32 = CropImage(bmp32, 3, 4, 10, 5);
  EXPECT_EQ(static_cast<uint8_t>(crop32[28]), 32);
  EXPECT_EQ(PixelOf(crop32, 0, 0), PixelOf(bmp32, 3, 4));

  std::string bmp8(1078 + 8 * 3, '\0');
  platform::WriteBmpHeaders(bmp8.data(), 5, 3, 8, 24, 1024);
  for (int i = 0; i < 1024; ++i) bmp8[54 + static_cast<size_t>(i)] = static_cast<char>(i % 251);
  for (int i = 0; i < 24; ++i) bmp8[1078 + static_cast<size_t>(i)] = static_cast<char>(i);
  std::string crop8 = CropImage(bmp8, 1, 0, 2, 2);
  ASSERT_EQ(crop8.size(), 1078u + 2 * 4);
  EXPECT_EQ(crop8.substr(54, 1024), bmp8.substr(54, 1024));
  EXPECT_EQ(static_cast<uint8_t>(crop8[10]), 1078 % 256);
  // The crop's bottom row is the source's middle row from column 1, then
  // its top row.
  EXPECT_EQ(crop8[1078], 9);
  EXPECT_EQ(crop8[1078 + 4], 17);

  std::string bmp4(54 + 64 + 4, '\0');
  platform::WriteBmpHeaders(bmp4.data(), 2, 1, 4, 4, 64);
  EXPECT_EQ(CropImage(bmp4, 0, 0, 1, 1), "");
}

// The file-size field (offset 2) of a crop holds the whole file's length,
// colour table and padding included; sources below 8 bits give no crop.
TEST(CropImage, FileSizeFieldIsTheFileLength) {
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    uint32_t palette = bits <= 8 ? 4u << bits : 0;
    size_t size = platform::BmpStride(13, bits) * 7;
    std::string source(platform::kBmpHeadersSize + palette + size, '\x33');
    platform::WriteBmpHeaders(source.data(), 13, 7, bits, static_cast<uint32_t>(size), palette);
    std::string crop = CropImage(source, 2, 1, 5, 4);
    if (bits < 8) {
      EXPECT_EQ(crop, "");
      continue;
    }
    ASSERT_GT(crop.size(), platform::kBmpHeadersSize);
    EXPECT_EQ(platform::ReadLe32(crop.data() + 2), crop.size());
    EXPECT_EQ(crop.size(), platform::ReadLe32(crop.data() + 10) + platform::BmpStride(5, bits) * 4);
  }
}

TEST(ImageSize, FromBytesOrFile) {
  testing::TempFolder folder;
  std::string bmp = MakeBmp(37, 21, Noise(6));
  std::ofstream(folder / "p.bmp", std::ios::binary) << bmp;
  EXPECT_EQ(ImageWidth((folder / "p.bmp").string()), 37);
  EXPECT_EQ(ImageHeight((folder / "p.bmp").string()), 21);
  EXPECT_EQ(ImageWidth(bmp), 37);
  EXPECT_EQ(ImageWidth((folder / "missing.bmp").string()), 0);
}

}  // namespace
}  // namespace quillon::vision
