// Image files and encoding, against OpenCV.

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <thread>

#include "glimmer_fixture.h"
#include "support/temp_folder.h"

namespace glimmer_test {
namespace {

class ImageFiles : public Glimmer {
 protected:
  void SetUp() override {
    image_ = Blotches(40, 60, 5, 2);
  }
  std::string Path(const char* name) { return (folder_ / name).string(); }

  quillon::testing::TempFolder folder_;
  cv::Mat image_;
};

TEST_F(ImageFiles, WriteAndEncodeAsOpenCvDoes) {
  MatHandle m = Make(image_);
  ASSERT_EQ(CALL(OCV_imwrite, Path("a.jpg").c_str(), m, cv::IMWRITE_JPEG_QUALITY, 40), 1);
  std::vector<uchar> expected;
  cv::imencode(".jpg", image_, expected, {cv::IMWRITE_JPEG_QUALITY, 40});
  EXPECT_TRUE(SameMat(cv::imread(Path("a.jpg")), cv::imdecode(expected, cv::IMREAD_COLOR)));

  std::vector<uchar> buffer(expected.size());
  int length = -1;
  EXPECT_EQ(CALL(OCV_imencode, ".jpg", m, buffer.data(), static_cast<int>(buffer.size()), &length,
                 cv::IMWRITE_JPEG_QUALITY, 40), 1);
  EXPECT_EQ(length, static_cast<int>(expected.size()));
  EXPECT_EQ(buffer, expected);

  unsigned char* bytes = CALL(OCV_imencode1, ".png", m, &length, cv::IMWRITE_PNG_COMPRESSION, 1);
  std::vector<uchar> png;
  cv::imencode(".png", image_, png, {cv::IMWRITE_PNG_COMPRESSION, 1});
  ASSERT_EQ(length, static_cast<int>(png.size()));
  EXPECT_EQ(std::vector<uchar>(bytes, bytes + length), png);
  Free(m);
}

// The library-wide encode buffer is one per thread: bytes one thread holds
// are not freed by another thread's call.
TEST_F(ImageFiles, EncodeBuffersOfTwoThreadsStayApart) {
  MatHandle m = Make(image_);
  int length = 0;
  unsigned char* mine = CALL(OCV_imencode1, ".bmp", m, &length, 0, 0);
  std::vector<uchar> copy(mine, mine + length);
  std::thread other([&] {
    int other_length = 0;
    for (int i = 0; i < 20; ++i) CALL(OCV_imencode1, ".png", m, &other_length, 0, 0);
  });
  other.join();
  EXPECT_EQ(std::vector<uchar>(mine, mine + length), copy);
  Free(m);
}

TEST_F(ImageFiles, TemplateMatchOfTwoFiles) {
  cv::Mat templ = image_(cv::Rect(22, 9, 12, 10)).clone();
  cv::imwrite(Path("image.png"), image_);
  cv::imwrite(Path("templ.png"), templ);
  GlimmerPoint best{-1, -1}, worst{-1, -1};
  float low = -1, high = -1;
  ASSERT_EQ(CALL(OCV_TXshibie, Path("image.png").c_str(), Path("templ.png").c_str(), &best, &worst, &low, &high, 5), 1);
  cv::Mat result;
  cv::matchTemplate(image_, templ, result, 5);
  double expected_low, expected_high;
  cv::Point where_low, where_high;
  cv::minMaxLoc(result, &expected_low, &expected_high, &where_low, &where_high);
  EXPECT_EQ(best.x, 22);
  EXPECT_EQ(best.y, 9);
  EXPECT_EQ(worst.x, where_low.x);
  EXPECT_EQ(worst.y, where_low.y);
  EXPECT_FLOAT_EQ(low, static_cast<float>(expected_low));
  EXPECT_FLOAT_EQ(high, static_cast<float>(expected_high));
}

TEST_F(ImageFiles, HostileCallsGiveEmptyValues) {
  MatHandle m = Make(image_), empty = CALL(Mat_CJian);
  cv::imwrite(Path("image.png"), image_);
  unsigned char small[16];
  int length = -1;
  GlimmerPoint point{-9, -9};
  float value = -9;
  ExpectRefused({
      {"OCV_imwrite", "an unknown extension", [&] { return CALL(OCV_imwrite, Path("x.nothing").c_str(), m, 0, 0) == 0; }},
      {"OCV_imwrite", "an empty matrix", [&] { return CALL(OCV_imwrite, Path("x.png").c_str(), empty, 0, 0) == 0; }},
      {"OCV_imwrite", "a null matrix", [&] { return CALL(OCV_imwrite, Path("x.png").c_str(), nullptr, 0, 0) == 0; }},
      {"OCV_imencode", "a buffer too short", [&] {
         bool refused = CALL(OCV_imencode, ".png", m, small, 16, &length, 0, 0) == 0;
         return refused && length > 16;  // the length needed is still told
       }},
      {"OCV_imencode", "a null extension", [&] { return CALL(OCV_imencode, nullptr, m, small, 16, &length, 0, 0) == 0; }},
      {"OCV_imencode1", "an unknown extension", [&] { return CALL(OCV_imencode1, ".zz", m, &length, 0, 0) == nullptr; }},
      {"OCV_TXshibie", "a missing file", [&] {
         return CALL(OCV_TXshibie, "/nonexistent.png", Path("image.png").c_str(), &point, &point, &value, &value, 5) == 0 &&
                point.x == -9 && value == -9;
       }},
      {"OCV_TXshibie", "template larger than the image", [&] {
         cv::imwrite(Path("small.png"), image_(cv::Rect(0, 0, 5, 5)));
         return CALL(OCV_TXshibie, Path("small.png").c_str(), Path("image.png").c_str(), &point, &point, &value,
                     &value, 5) == 0;
       }},
      {"OCV_TXshibie", "an unknown method", [&] {
         return CALL(OCV_TXshibie, Path("image.png").c_str(), Path("image.png").c_str(), &point, &point, &value,
                     &value, 9) == 0;
       }},
  });
  Free(m);
  Free(empty);
}

}  // namespace
}  // namespace glimmer_test
