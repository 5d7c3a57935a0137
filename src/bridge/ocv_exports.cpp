// The OCV_ family: free functions over the other objects.

#include <opencv2/core/core_c.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "bridge/guard.h"
#include "bridge/images.h"

using namespace glimmer;

extern "C" {

MatHandle OCV_imread(const char* filename, int flags) {
  // An unreadable or missing file is no error: a handle to an empty matrix.
  return GuardNew(__func__, [&] { return NewMat(cv::imread(filename ? filename : "", flags)); });
}

void OCV_matchTemplate(MatHandle image, MatHandle templ, MatHandle result, int method) {
  GuardVoid(__func__, [&] {
    const cv::Mat& i = M(image);
    const cv::Mat& t = M(templ);
    // OpenCV 4 would swap a template larger than its image; callers rely on
    // such a match being refused, as OpenCV 3.4 did.
    if (t.rows > i.rows || t.cols > i.cols) throw std::invalid_argument("template larger than the image");
    cv::matchTemplate(i, t, M(result), method);
  });
}

void OCV_minMaxLoc(MatHandle m, double* min_value, double* max_value, GlimmerPoint* min_location,
                               GlimmerPoint* max_location) {
  GuardVoid(__func__, [&] {
    const cv::Mat& matrix = M(m);
    MaybeOut(min_value, "minimum");
    MaybeOut(max_value, "maximum");
    Maybe(min_location, Kind::kPoint, "point");
    Maybe(max_location, Kind::kPoint, "point");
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

MatHandle OCV_cvarrToMat(ImageHeader header) {
  return GuardNew(__func__, [&] {
    return NewMat(ArrayView(header));
  });
}

ImageHeader OCV_jzztxzz(MatHandle m) {
  // The header keeps the matrix's pixels alive until Image_delete.
  return Guard(__func__, ImageHeader{nullptr}, [&] { return NewHeaderOf(M(m)); });
}

ImageHeader OCV_jzztx(MatHandle m) {
  return Guard(__func__, ImageHeader{nullptr}, [&] { return NewHeaderOf(M(m)); });
}

}  // extern "C"
