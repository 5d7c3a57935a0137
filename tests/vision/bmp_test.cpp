#include "vision/bmp.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "support/images.h"
#include "vision/crop.h"

namespace quillon::vision {
namespace {

using testing::MakeBmp;
using testing::Noise;
using testing::PixelOf;
using testing::Rgb;

void Set32(std::string& b, size_t at, uint32_t v) { platform::PutLe32(b.data() + at, v); }
void Set16(std::string& b, size_t at, uint32_t v) { platform::PutLe16(b.data() + at, v); }

// A well-formed 4 x 2 24-bit image to spoil, one field at a time.
std::string Good() { return MakeBmp(4, 2, Noise(1)); }

TEST(BmpLayout, RefusesEveryBrokenHeader) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> spoil;
  } cases[] = {
      {"empty", [](std::string& b) { b.clear(); }},
      {"signature", [](std::string& b) { b[0] = 'X'; }},
      {"cut in the header", [](std::string& b) { b.resize(40); }},
      {"zero width", [](std::string& b) { Set32(b, 18, 0); }},
      {"negative width", [](std::string& b) { Set32(b, 18, static_cast<uint32_t>(-4)); }},
      {"zero height", [](std::string& b) { Set32(b, 22, 0); }},
      {"most negative height", [](std::string& b) { Set32(b, 22, 0x80000000u); }},
      {"huge width", [](std::string& b) { Set32(b, 18, 0x7FFFFFFFu); }},
      {"product overflows", [](std::string& b) { Set32(b, 18, 0x40000000u), Set32(b, 22, 0x40000000u); }},
      {"data cut short", [](std::string& b) { b.resize(b.size() - 1); }},
      {"offset past the end", [](std::string& b) { Set32(b, 10, 100000); }},
      {"offset inside the header", [](std::string& b) { Set32(b, 10, 20); }},
      {"info header too small", [](std::string& b) { Set32(b, 14, 12); }},
      {"info header past the end", [](std::string& b) { Set32(b, 14, 1000); }},
      {"two bits", [](std::string& b) { Set16(b, 28, 2); }},
      {"48 bits", [](std::string& b) { Set16(b, 28, 48); }},
      {"run-length compressed", [](std::string& b) { Set32(b, 30, 1); }},
      {"two planes", [](std::string& b) { Set16(b, 26, 2); }},
  };
  ASSERT_TRUE(ReadBmpLayout(Good()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = Good();
    c.spoil(bytes);
    EXPECT_FALSE(ReadBmpLayout(bytes));
    EXPECT_TRUE(DecodeImage(bytes).empty());
    EXPECT_EQ(CropImage(bytes, 0, 0, 2, 2), "");
  }
}

TEST(BmpLayout, RowsArePaddedToFourBytes) {
  std::optional<BmpLayout> layout = ReadBmpLayout(MakeBmp(1366, 2, Noise(2)));
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->stride, 4100u);
  EXPECT_EQ(layout->data_offset, 54u);
}

TEST(DecodeImage, EveryDepth) {
  testing::PixelFunction picture = Noise(3);
  std::string bmp24 = MakeBmp(5, 3, picture), bmp32 = MakeBmp(5, 3, picture, 32);
  RgbImage a = DecodeImage(bmp24), b = DecodeImage(bmp32);
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_EQ(a.at(4, 0)[2], picture(4, 0).r);

  // Top-down 24 bits: the same image with rows the other way round.
  std::string top_down = bmp24;
  Set32(top_down, 22, static_cast<uint32_t>(-3));
  for (int r = 0; r < 3; ++r) {
    std::memcpy(top_down.data() + 54 + static_cast<size_t>(r) * 16, bmp24.data() + 54 + static_cast<size_t>(2 - r) * 16, 16);
  }
  EXPECT_EQ(DecodeImage(top_down).pixels, a.pixels);

  // 8 bits with a colour table, 16 bits as 5-5-5.
  std::string bmp8(54 + 1024 + 4, '\0');
  platform::WriteBmpHeaders(bmp8.data(), 2, 1, 8, 4, 1024);
  bmp8[54 + 4 * 7 + 2] = static_cast<char>(200);  // entry 7 is red 200
  bmp8[1078] = 7;
  RgbImage eight = DecodeImage(bmp8);
  ASSERT_EQ(eight.width, 2);
  EXPECT_EQ(eight.at(0, 0)[2], 200);
  std::string bmp16(54 + 4, '\0');
  platform::WriteBmpHeaders(bmp16.data(), 1, 1, 16, 4);
  Set16(bmp16, 54, 0x7C00);  // full red
  EXPECT_EQ(DecodeImage(bmp16).at(0, 0)[2], 255);
}

TEST(DecodeImage, OtherFormatsThroughTheToolkit) {
  QImage png(37, 21, QImage::Format_RGB32);
  png.fill(QColor(10, 20, 30));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(png.save(&buffer, "PNG"));
  std::string data(bytes.constData(), static_cast<size_t>(bytes.size()));
  RgbImage image = DecodeImage(data);
  ASSERT_EQ(image.width, 37);
  EXPECT_EQ(image.at(36, 20)[0], 30);  // blue
  EXPECT_EQ(ImageWidth(data), 37);
  EXPECT_EQ(ImageHeight(data), 21);
  EXPECT_EQ(ImageWidth("no image at all"), 0);
  EXPECT_EQ(ImageHeight(""), 0);
  EXPECT_EQ(PixelOf(ToBmp24(data), 0, 0), (Rgb{10, 20, 30}));
}

}  // namespace
}  // namespace quillon::vision
