// The overlay routines: one image file laid over another, the result handed
// to a callback as encoded bytes; and the message callback.

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "glimmer_fixture.h"
#include "support/temp_folder.h"

namespace glimmer_test {
namespace {

std::vector<uchar> g_result;
std::vector<std::string> g_messages;

void KeepResult(int length, const unsigned char* bytes) { g_result.assign(bytes, bytes + length); }
void KeepMessage(const char* text, const char* caption) { g_messages.push_back(std::string(caption) + text); }

class Composite : public Glimmer {
 protected:
  void SetUp() override {
    first_ = cv::Mat(60, 80, CV_8UC3);
    second_ = cv::Mat(30, 40, CV_8UC3);
    cv::randu(first_, 0, 255);
    cv::randu(second_, 0, 255);
    cv::imwrite(Path("first.png"), first_);
    cv::imwrite(Path("second.png"), second_);
    g_result.clear();
    g_messages.clear();
  }
  void TearDown() override {
    CALL(Glimmer_SetMessageCallback, nullptr);
  }
  std::string Path(const char* name) { return (folder_ / name).string(); }

  quillon::testing::TempFolder folder_;
  cv::Mat first_, second_;
};

TEST_F(Composite, OverlayIsTheWeightedSumInsideTheFirstImage) {
  struct Case {
    const char* name;
    int width, height, x, y;
    double scale_x, scale_y;
  } cases[] = {
      {"in place", 0, 0, 10, 5, 0, 0},
      {"cut at the right and bottom", 0, 0, 60, 50, 0, 0},
      {"starting left of the image", 0, 0, -15, 3, 0, 0},
      {"first image resized", 100, 0, 20, 20, 0, 0},
      {"first image scaled", 0, 0, 0, 0, 2, 0},
      {"outside entirely", 0, 0, 500, 500, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_result.clear();
    ASSERT_EQ(CALL(HCtuxiang, Path("first.png").c_str(), Path("second.png").c_str(), c.width, c.height, c.x, c.y, 0,
                   KeepResult, ".png", 0, 0, 0.6, 0.4, 3, c.scale_x, c.scale_y), 1);
    cv::Mat expected = first_.clone();
    if (c.width > 0 || c.height > 0) {
      cv::resize(expected, expected, {c.width > 0 ? c.width : 80, c.height > 0 ? c.height : 60}, 0, 0, cv::INTER_LINEAR);
    } else if (c.scale_x != 0 || c.scale_y != 0) {
      cv::resize(expected, expected, {}, c.scale_x ? c.scale_x : 1, c.scale_y ? c.scale_y : 1, cv::INTER_LINEAR);
    }
    cv::Rect place = cv::Rect(c.x, c.y, 40, 30) & cv::Rect({}, expected.size());
    if (!place.empty()) {
      cv::Mat target = expected(place);
      cv::addWeighted(target, 0.6, second_(place - cv::Point(c.x, c.y)), 0.4, 3, target);
    }
    EXPECT_TRUE(SameMat(cv::imdecode(g_result, cv::IMREAD_COLOR), expected));
  }
}

TEST_F(Composite, MaskedOverlayTurnsTheSecondImage) {
  ASSERT_EQ(CALL(HeChengTuXiang, Path("first.png").c_str(), Path("second.png").c_str(), 0, 0, 5, 5, 0, KeepResult,
                 ".png", 0, 0, 1, 1, 0, 0, 0, 0), 1);
  std::vector<uchar> plain = g_result;
  ASSERT_EQ(CALL(HCtuxiang, Path("first.png").c_str(), Path("second.png").c_str(), 0, 0, 5, 5, 0, KeepResult, ".png",
                 0, 0, 1, 1, 0, 0, 0), 1);
  EXPECT_EQ(plain, g_result);  // angle 0: the plain overlay

  ASSERT_EQ(CALL(HeChengTuXiang, Path("first.png").c_str(), Path("second.png").c_str(), 0, 0, 5, 5, 0, KeepResult,
                 ".png", 0, 0, 1, 1, 0, 0, 0, 45), 1);
  cv::Mat turned = cv::imdecode(g_result, cv::IMREAD_COLOR);
  // The overlay's corner is outside the turned second image: the first
  // image's pixel stays as it was there.
  EXPECT_EQ(turned.at<cv::Vec3b>(5, 5), first_.at<cv::Vec3b>(5, 5));
  EXPECT_NE(turned.at<cv::Vec3b>(20, 25), first_.at<cv::Vec3b>(20, 25));
}

TEST_F(Composite, MissingFilesAreToldThroughTheMessageCallback) {
  CALL(Glimmer_SetMessageCallback, KeepMessage);
  EXPECT_EQ(CALL(HCtuxiang, "/nonexistent.png", Path("second.png").c_str(), 0, 0, 0, 0, 0, KeepResult, ".png", 0, 0,
                 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(CALL(HCtuxiang, Path("first.png").c_str(), "/nonexistent.png", 0, 0, 0, 0, 0, KeepResult, ".png", 0, 0,
                 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(g_messages, (std::vector<std::string>{"信息：载入图像1错误", "信息：载入图像2错误"}));
  EXPECT_TRUE(g_result.empty());
  // HeChengTuXiang does not talk to the user.
  EXPECT_EQ(CALL(HeChengTuXiang, "/nonexistent.png", Path("second.png").c_str(), 0, 0, 0, 0, 0, KeepResult, ".png",
                 0, 0, 1, 1, 0, 0, 0, 0), 0);
  EXPECT_EQ(g_messages.size(), 2u);
}

TEST_F(Composite, MessagesGoToStandardErrorByDefault) {
  ::testing::internal::CaptureStderr();
  CALL(HCtuxiang, "/nonexistent.png", "/nonexistent.png", 0, 0, 0, 0, 0, nullptr, ".png", 0, 0, 1, 1, 0, 0, 0);
  std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(written.find("信息：载入图像1错误\n"), std::string::npos) << written;
}

TEST_F(Composite, HostileCallsGiveEmptyValues) {
  std::string first = Path("first.png"), second = Path("second.png");
  ExpectRefused({
      {"HCtuxiang", "an unknown encoding", [&] {
         return CALL(HCtuxiang, first.c_str(), second.c_str(), 0, 0, 0, 0, 0, KeepResult, ".nothing", 0, 0, 1, 1, 0, 0, 0) == 0 &&
                g_result.empty();
       }},
      {"HCtuxiang", "a weight that is not a number", [&] {
         return CALL(HCtuxiang, first.c_str(), second.c_str(), 0, 0, 0, 0, 0, KeepResult, ".png", 0, 0, std::nan(""), 1, 0, 0, 0) == 0;
       }},
      {"HCtuxiang", "a negative scale", [&] {
         return CALL(HCtuxiang, first.c_str(), second.c_str(), 0, 0, 0, 0, 0, KeepResult, ".png", 0, 0, 1, 1, 0, -2, 0) == 0;
       }},
      {"HeChengTuXiang", "null file names", [&] {
         return CALL(HeChengTuXiang, nullptr, nullptr, 0, 0, 0, 0, 0, KeepResult, ".png", 0, 0, 1, 1, 0, 0, 0, 0) == 0;
       }},
      {"HeChengTuXiang", "an angle that is not a number", [&] {
         return CALL(HeChengTuXiang, first.c_str(), second.c_str(), 0, 0, 0, 0, 0, KeepResult, ".png", 0, 0, 1, 1, 0, 0, 0, std::nan("")) == 0;
       }},
  });
}

}  // namespace
}  // namespace glimmer_test
