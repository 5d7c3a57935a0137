// Exports that need windows, on an Xvfb of the test's own: a matrix drawn
// into an X window and read back, and OpenCV's viewer windows. Built a
// second time to draw on a server without shared memory, where the pixels
// travel in requests of their own.

#include <opencv2/imgproc.hpp>

#include "glimmer_fixture.h"
#include "support/xvfb.h"

// After GoogleTest: Xlib's macros (None, Bool ...) would change its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace glimmer_test {
namespace {

#ifdef GLIMMER_TEST_WITHOUT_SHARED_MEMORY
const std::vector<std::string> kXvfbArguments = {"-extension", "MIT-SHM"};
#else
const std::vector<std::string> kXvfbArguments;
#endif

quillon::testing::XvfbEnvironment* g_xvfb = static_cast<quillon::testing::XvfbEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new quillon::testing::XvfbEnvironment(kXvfbArguments)));

class Windows : public Glimmer {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 120, 160, 0, 0, 0);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  void TearDown() override {
    if (display_) {
      XDestroyWindow(display_, window_);
      XCloseDisplay(display_);
    }
  }

  // The window's pixels as a BGR matrix.
  cv::Mat Capture(int width, int height) {
    XSync(display_, False);
    XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    cv::Mat bgr;
    if (!image) return bgr;
    cv::Mat bgra(height, width, CV_8UC4, image->data, static_cast<size_t>(image->bytes_per_line));
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    XDestroyImage(image);
    return bgr;
  }

  Display* display_ = nullptr;
  Window window_ = 0;
};

TEST_F(Windows, MatricesDrawnIntoAWindow) {
  cv::Mat picture(40, 60, CV_8UC3);
  cv::randu(picture, 0, 255);
  MatHandle m = Make(picture);
  int window = static_cast<int>(window_);

  ASSERT_EQ(CALL(DrawMat1, window, m), 1) << LastError();
  EXPECT_TRUE(SameMat(Capture(60, 40), picture));

  ASSERT_EQ(CALL(DrawMat2, window, m, 120, 90), 1) << LastError();
  cv::Mat stretched;
  cv::resize(picture, stretched, {120, 90}, 0, 0, cv::INTER_LINEAR);
  EXPECT_TRUE(SameMat(Capture(120, 90), stretched));

  cv::Mat grey;
  cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
  MatHandle g = Make(grey);
  ASSERT_EQ(CALL(DrawMat, window, g, 60, 40), 1) << LastError();
  cv::Mat expected;
  cv::cvtColor(grey, expected, cv::COLOR_GRAY2BGR);
  EXPECT_TRUE(SameMat(Capture(60, 40), expected));

  cv::Mat packed(40, 60, CV_8UC2, cv::Scalar(0x1F, 0xF8));  // 5-6-5 pixels: pure red
  MatHandle p = Make(packed);
  ASSERT_EQ(CALL(DrawMat, window, p, 60, 40), 1) << LastError();
  cv::cvtColor(packed, expected, cv::COLOR_BGR5652BGR);
  EXPECT_TRUE(SameMat(Capture(60, 40), expected));

  // Rows wider than the window, more bytes than one request can carry
  // (16 MB): without shared memory they go in several requests, each row
  // in its place (what the window shows of them, row by row).
  cv::Mat big(160, 32000, CV_8UC4);
  for (int row = 0; row < big.rows; ++row) big.row(row).setTo(cv::Scalar(row, 255 - row, 7, 255));
  MatHandle b = Make(big);
  ASSERT_EQ(CALL(DrawMat1, window, b), 1) << LastError();
  cv::Mat shown;
  cv::cvtColor(big(cv::Rect(0, 0, 120, 160)), shown, cv::COLOR_BGRA2BGR);
  EXPECT_TRUE(SameMat(Capture(120, 160), shown));
  for (MatHandle h : {m, g, p, b}) Free(h);
}

TEST_F(Windows, DrawingIntoWhatIsNoWindowIsRefused) {
  MatHandle m = CALL(Mat_zeros, 4, 4, 16), floats = CALL(Mat_zeros, 4, 4, 5), empty = CALL(Mat_CJian);
  ExpectRefused({
      {"DrawMat1", "a window that does not exist", [&] { return CALL(DrawMat1, 0x7FFFFF0, m) == 0; }},
      {"DrawMat1", "window 0", [&] { return CALL(DrawMat1, 0, m) == 0; }},
      {"DrawMat1", "a float matrix", [&] { return CALL(DrawMat1, static_cast<int>(window_), floats) == 0; }},
      {"DrawMat", "an empty matrix", [&] { return CALL(DrawMat, static_cast<int>(window_), empty, 10, 10) == 0; }},
      {"DrawMat2", "a zero target", [&] { return CALL(DrawMat2, static_cast<int>(window_), m, 0, 10) == 0; }},
      {"DrawMat2", "a null matrix", [&] { return CALL(DrawMat2, static_cast<int>(window_), nullptr, 10, 10) == 0; }},
  });
  for (MatHandle h : {m, floats, empty}) Free(h);
}

int g_clicks = 0;
void CountClick(int event, int, int, int, void*) { g_clicks += event == 1; }
int g_position = -1;
void KeepPosition(int position) { g_position = position; }

TEST_F(Windows, ViewerWindowsShowAndClose) {
  MatHandle m = CALL(Mat_zeros, 30, 40, 16);
  CALL(OCV_namedWindow, "glimmer viewer", 1);
  CALL(OCV_imshow, "glimmer viewer", m);
  CALL(OCV_setMouseCallback, "glimmer viewer", CountClick, nullptr);
  EXPECT_EQ(CALL(OCV_waitKey, 5), -1);  // no key pressed
  EXPECT_EQ(LastError().rfind("OCV_", 0), std::string::npos) << LastError();
  CALL(OCV_destroyAllWindows);

  GlimmerSize size{40, 30};
  ImageHeader image = CALL(OCV_cvCreateImage, &size, 8, 3);
  EXPECT_EQ(CALL(OCV_cvNamedWindow, "glimmer c viewer", 1), 1);
  CALL(OCV_cvShowImage, "glimmer c viewer", image);
  int value = 3;
  EXPECT_EQ(CALL(OCV_cvCreateTrackbar, "level", "glimmer c viewer", &value, 10, KeepPosition), 1);
  EXPECT_EQ(CALL(OCV_cvWaitKey, 5), -1);
  CALL(OCV_cvDestroyWindow, "glimmer c viewer");
  CALL(Image_delete, image);
  Free(m);

  ExpectRefused({
      {"OCV_imshow", "an empty matrix", [&] {
         MatHandle empty = CALL(Mat_CJian);
         CALL(OCV_imshow, "glimmer viewer", empty);
         Free(empty);
         return true;
       }},
      {"OCV_imshow", "a null matrix", [&] { CALL(OCV_imshow, "x", nullptr); return true; }},
      {"OCV_cvShowImage", "a storage", [&] {
         MemStorageHandle s = CALL(OCV_cvCreateMemStorage, 0);
         CALL(OCV_cvShowImage, "x", s);
         CALL(OCV_cvReleaseMemStorage, &s);
         return true;
       }},
      {"OCV_setMouseCallback", "a window that does not exist", [&] { CALL(OCV_setMouseCallback, "never made", CountClick, nullptr); return true; }},
      {"OCV_cvCreateTrackbar", "a window that does not exist", [&] {
         int v = 0;
         return CALL(OCV_cvCreateTrackbar, "t", "never made", &v, 5, nullptr) == 0;
       }},
  });
  CALL(OCV_destroyAllWindows);
}

}  // namespace
}  // namespace glimmer_test
