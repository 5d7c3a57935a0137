// Video: a capture that is not open, an MJPG AVI written and read back.

#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cmath>
#include <filesystem>

#include "glimmer_fixture.h"
#include "support/temp_folder.h"

namespace glimmer_test {
namespace {

using Video = Glimmer;

TEST_F(Video, WriteAnAviAndReadItBack) {
  quillon::testing::TempFolder folder;
  std::string file = (folder / "frames.avi").string();
  int fourcc = CALL(OCV_CV_FOURCC, 'M', 'J', 'P', 'G');
  EXPECT_EQ(fourcc, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'));
  GlimmerSize size{64, 48};
  VideoWriterHandle writer = CALL(ViWr_CJian1, file.c_str(), fourcc, 10, &size, 1);
  ASSERT_NE(writer, nullptr);
  std::vector<cv::Mat> frames;
  for (int i = 0; i < 5; ++i) {
    cv::Mat frame(48, 64, CV_8UC3, cv::Scalar(40 * i, 255 - 40 * i, 100));
    cv::rectangle(frame, cv::Rect(5 * i, 10, 12, 12), cv::Scalar(255, 255, 255), -1);
    frames.push_back(frame);
    MatHandle m = Make(frame);
    CALL(ViWr_scspl, writer, m);
    Free(m);
  }
  CALL(ViWr_XHui, writer);  // closes the file

  VideoCaptureHandle capture = CALL(ViCa_CJain2, file.c_str());
  ASSERT_EQ(CALL(ViCa_isOpened, capture), 1);
  double count = 0, width = 0;
  CALL(ViCa_get, capture, cv::CAP_PROP_FRAME_COUNT, &count);
  CALL(ViCa_get, capture, cv::CAP_PROP_FRAME_WIDTH, &width);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(width, 64);
  cv::VideoCapture direct(file);
  MatHandle frame = CALL(Mat_CJian);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(i % 2 ? CALL(ViCa_read1, capture, frame) : CALL(ViCa_read, capture, frame), 1);
    cv::Mat expected;
    direct.read(expected);
    EXPECT_TRUE(SameMat(Read(frame), expected));
    EXPECT_LT(cv::norm(Read(frame), frames[static_cast<size_t>(i)], cv::NORM_L1) / (64 * 48 * 3), 8);  // MJPG is lossy
  }
  EXPECT_EQ(CALL(ViCa_read, capture, frame), 0);  // past the last frame
  CALL(ViCa_XHui, capture);

  VideoCaptureHandle later = CALL(ViCa_CJain);
  EXPECT_EQ(CALL(ViCa_isOpened, later), 0);
  EXPECT_EQ(CALL(ViCa_open1, later, file.c_str()), 1);
  CALL(ViCa_XHui, later);
  VideoWriterHandle idle = CALL(ViWr_CJian);
  CALL(ViWr_XHui, idle);
  Free(frame);
}

TEST_F(Video, ACameraThatDoesNotExistIsNotOpen) {
  VideoCaptureHandle camera = CALL(ViCa_CJain1, 97);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(CALL(ViCa_isOpened, camera), 0);
  EXPECT_EQ(CALL(ViCa_open, camera, 98), 0);
  MatHandle frame = CALL(Mat_CJian);
  EXPECT_EQ(CALL(ViCa_read, camera, frame), 0);
  CALL(ViCa_XHui, camera);
  Free(frame);
}

TEST_F(Video, HostileCallsGiveEmptyValues) {
  VideoCaptureHandle idle = CALL(ViCa_CJain);
  VideoWriterHandle writer = CALL(ViWr_CJian);
  MatHandle m = CALL(Mat_zeros, 4, 4, 16), empty = CALL(Mat_CJian);
  GlimmerSize zero{0, 0}, size{8, 8};
  double value = -1;
  ExpectRefused({
      {"ViCa_isOpened", "a writer", [&] { return CALL(ViCa_isOpened, writer) == 0; }},
      {"ViCa_read", "a null frame", [&] { return CALL(ViCa_read, idle, nullptr) == 0; }},
      {"ViCa_read1", "a matrix for the capture", [&] { return CALL(ViCa_read1, m, m) == 0; }},
      {"ViCa_get", "a null value", [&] { CALL(ViCa_get, idle, 0, nullptr); return true; }},
      {"ViCa_get", "null capture", [&] { CALL(ViCa_get, nullptr, 0, &value); return value == -1; }},
      {"ViCa_open1", "a matrix", [&] { return CALL(ViCa_open1, m, "x.avi") == 0; }},
      {"ViCa_XHui", "a writer", [&] { CALL(ViCa_XHui, writer); return true; }},
      {"ViWr_CJian1", "a zero frame size", [&] { return CALL(ViWr_CJian1, "never.avi", 0, 10, &zero, 1) == nullptr; }},
      {"ViWr_CJian1", "an endless frame rate", [&] { return CALL(ViWr_CJian1, "never.avi", 0, INFINITY, &size, 1) == nullptr; }},
      {"ViWr_CJian1", "a null size", [&] { return CALL(ViWr_CJian1, "never.avi", 0, 10, nullptr, 1) == nullptr; }},
      {"ViWr_scspl", "a writer not open", [&] { CALL(ViWr_scspl, writer, m); return true; }},
      {"ViWr_scspl", "an empty frame", [&] {
         quillon::testing::TempFolder folder;
         int mjpg = cv::VideoWriter::fourcc('M', 'J', 'P', 'G');
         VideoWriterHandle w = CALL(ViWr_CJian1, (folder / "empty.avi").c_str(), mjpg, 5, &size, 1);
         CALL(ViWr_scspl, w, empty);
         CALL(ViWr_XHui, w);
         return true;
       }},
      {"ViWr_XHui", "a capture", [&] { CALL(ViWr_XHui, idle); return CALL(ViCa_isOpened, idle) == 0; }},
  });
  CALL(ViCa_XHui, idle);
  CALL(ViWr_XHui, writer);
  Free(m);
  Free(empty);
}

}  // namespace
}  // namespace glimmer_test
