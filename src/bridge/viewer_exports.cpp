// The library's viewer: OpenCV's own display windows and keyboard wait, as
// Debian's OpenCV shows them (Qt 5 on X11). The exports that make or show a
// window start Qt, which ends the process without a display: they make
// sure of one first. The others do nothing before a window exists.

#include <opencv2/highgui.hpp>

#include "bridge/guard.h"
#include "bridge/x11_drawable.h"

using namespace glimmer;

extern "C" {

void OCV_namedWindow(const char* name, int flags) {
  GuardVoid(__func__, [&] {
    RequireViewerDisplay();
    cv::namedWindow(Text(name), flags);
  });
}

void OCV_imshow(const char* name, MatHandle m) {
  GuardVoid(__func__, [&] {
    RequireViewerDisplay();
    cv::imshow(Text(name), M(m));
  });
}

void OCV_destroyAllWindows(void) {
  GuardVoid(__func__, [&] { cv::destroyAllWindows(); });
}

int OCV_waitKey(int delay) {
  return Guard(__func__, -1, [&] { return cv::waitKey(delay); });
}

void OCV_setMouseCallback(const char* name, GlimmerMouseCallback callback, void* user_data) {
  GuardVoid(__func__, [&] { cv::setMouseCallback(Text(name), callback, user_data); });
}

}  // extern "C"
