// The OCV_ family: free functions over the other objects.

#include <opencv2/core/core_c.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bridge/guard.h"

using namespace glimmer;

extern "C" {

GLIMMER_API MatHandle OCV_imread(const char* filename, int flags) {
  // An unreadable or missing file is no error: a handle to an empty matrix.
  return GuardNew("OCV_imread", [&] { return NewMat(cv::imread(filename ? filename : "", flags)); });
}

GLIMMER_API void OCV_matchTemplate(MatHandle image, MatHandle templ, MatHandle result, int method) {
  GuardVoid("OCV_matchTemplate", [&] {
    const cv::Mat& i = M(image);
    const cv::Mat& t = M(templ);
    // OpenCV 4 would swap a template larger than its image; callers rely on
    // such a match being refused, as OpenCV 3.4 did.
    if (t.rows > i.rows || t.cols > i.cols) throw std::invalid_argument("template larger than the image");
    cv::matchTemplate(i, t, M(result), method);
  });
}

GLIMMER_API void OCV_minMaxLoc(MatHandle m, double* min_value, double* max_value, GlimmerPoint* min_location,
                               GlimmerPoint* max_location) {
  GuardVoid("OCV_minMaxLoc", [&] {
    const cv::Mat& matrix = M(m);
    if (matrix.empty()) throw std::invalid_argument("empty matrix");
    double low = 0, high = 0;
    cv::Point where_low, where_high;
    cv::minMaxLoc(matrix, &low, &high, &where_low, &where_high);
    if (min_value) *min_value = low;
    if (max_value) *max_value = high;
    if (min_location) *min_location = {where_low.x, where_low.y};
    if (max_location) *max_location = {where_high.x, where_high.y};
  });
}

GLIMMER_API MatHandle OCV_cvarrToMat(ImageHeader header) {
  return GuardNew("OCV_cvarrToMat", [&] {
    if (!header) throw std::invalid_argument("null image header");
    return NewMat(cv::cvarrToMat(static_cast<const IplImage*>(header)));
  });
}

GLIMMER_API ImageHeader OCV_jzztxzz(MatHandle m) {
  return Guard("OCV_jzztxzz", ImageHeader{nullptr}, [&] {
    return static_cast<ImageHeader>(new IplImage(cvIplImage(M(m))));
  });
}

GLIMMER_API ImageHeader OCV_jzztx(MatHandle m) { return OCV_jzztxzz(m); }

}  // extern "C"
