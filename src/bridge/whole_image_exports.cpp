// Whole-image operations: one OpenCV function each, source and destination
// as matrix handles.

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <cmath>

#include "bridge/guard.h"
#include "bridge/vectors.h"

using namespace glimmer;

namespace {

const cv::Point kCentre(-1, -1);

// An anchor inside the kernel, or its centre: OpenCV's filters trust it.
cv::Point Anchor(const GlimmerPoint* anchor, cv::Size kernel) {
  cv::Point at = PointOr(anchor, kCentre);
  if (at != kCentre && !cv::Rect(0, 0, kernel.width, kernel.height).contains(at)) {
    throw std::invalid_argument("anchor outside the kernel");
  }
  return at;
}

// The matrices of an array of matrices, `count` from its first.
cv::Mat* ArrayMatrices(MatArray array, int count) {
  size_t size = Count(array, Kind::kMatArray);
  if (count < 1 || static_cast<size_t>(count) > size) throw std::out_of_range("count outside the array");
  return static_cast<cv::Mat*>(array);
}

int FloodFill(MatHandle image, MatHandle mask, const GlimmerPoint* seed, const GlimmerScalar* value,
              GlimmerRect* filled, const GlimmerScalar* low, const GlimmerScalar* high, int flags) {
  cv::Mat& m = M(image);
  Maybe(filled, Kind::kRect, "rectangle");
  cv::Rect rect;
  int area = mask ? cv::floodFill(m, M(mask), PointArg(seed), ScalarArg(value), &rect, ScalarOr(low, {}),
                                  ScalarOr(high, {}), flags)
                  : cv::floodFill(m, PointArg(seed), ScalarArg(value), &rect, ScalarOr(low, {}), ScalarOr(high, {}),
                                  flags);
  if (filled) *filled = FromRect(rect);
  return area;
}

// OpenCV's merge reads past matrices that have no elements.
void CheckPlanes(const cv::Mat* planes, size_t count) {
  if (count == 0) throw std::invalid_argument("no planes");
  for (size_t i = 0; i < count; ++i) {
    if (planes[i].empty()) throw std::invalid_argument("an empty plane");
  }
}

// Runs `op` on a header of the destination's own: the destination takes
// the result only when the operation succeeds, so a refused call leaves it
// as it was. Its pixels are reused as OpenCV would reuse them.
template <typename Op>
void Write(MatHandle destination, Op op) {
  cv::Mat& d = M(destination);
  cv::Mat out = d;
  op(out);
  d = out;
}

}  // namespace

extern "C" {

void OCV_resize(MatHandle source, MatHandle destination, const GlimmerSize* size, double fx, double fy,
                int interpolation) {
  GuardVoid(__func__, [&] { Write(destination, [&](cv::Mat& out) { cv::resize(M(source), out, SizeOr(size, {}), fx, fy, interpolation); }); });
}

void OCV_resize1(MatHandle source, MatHandle destination, int width, int height) {
  GuardVoid(__func__, [&] { Write(destination, [&](cv::Mat& out) { cv::resize(M(source), out, cv::Size(width, height)); }); });
}

MatHandle OCV_resize2(MatHandle source, double fx, double fy, int interpolation) {
  return GuardNew(__func__, [&] {
    cv::Mat made;
    cv::resize(M(source), made, cv::Size(), fx, fy, interpolation);
    return NewMat(made);
  });
}

void OCV_addWeighted(MatHandle first, double alpha, MatHandle second, double beta, double gamma,
                     MatHandle destination, int depth) {
  GuardVoid(__func__, [&] { Write(destination, [&](cv::Mat& out) { cv::addWeighted(M(first), alpha, M(second), beta, gamma, out, Depth(depth)); }); });
}

void OCV_adaptiveThreshold(MatHandle source, MatHandle destination, double max_value, int method,
                           int threshold_type, int block_size, double c) {
  GuardVoid(__func__, [&] {
    Write(destination, [&](cv::Mat& out) { cv::adaptiveThreshold(M(source), out, max_value, method, threshold_type, block_size, c); });
  });
}

void OCV_medianBlur(MatHandle source, MatHandle destination, int size) {
  GuardVoid(__func__, [&] { Write(destination, [&](cv::Mat& out) { cv::medianBlur(M(source), out, size); }); });
}

void OCV_blur(MatHandle source, MatHandle destination, const GlimmerSize* size, const GlimmerPoint* anchor,
              int border) {
  GuardVoid(__func__, [&] { Write(destination, [&](cv::Mat& out) { cv::blur(M(source), out, SizeArg(size), Anchor(anchor, SizeArg(size)), border); }); });
}

void OCV_blur1(MatHandle source, MatHandle destination, int width, int height) {
  GuardVoid(__func__, [&] { Write(destination, [&](cv::Mat& out) { cv::blur(M(source), out, cv::Size(width, height)); }); });
}

void OCV_split(MatHandle source, VectorHandle planes) {
  GuardVoid(__func__, [&] {
    cv::Mat m = M(source);  // a header of its own: the source may be an element of the vector
    cv::split(m, Mutable<cv::Mat>(planes));
  });
}

void OCV_split1(MatHandle source, MatArray planes) {
  GuardVoid(__func__, [&] {
    const cv::Mat& m = M(source);
    cv::split(m, ArrayMatrices(planes, m.channels()));
  });
}

void OCV_merge(VectorHandle planes, MatHandle destination) {
  GuardVoid(__func__, [&] {
    std::vector<cv::Mat> matrices = Vec<cv::Mat>(planes);  // the destination may be one of them
    CheckPlanes(matrices.data(), matrices.size());
    Write(destination, [&](cv::Mat& out) { cv::merge(matrices, out); });
  });
}

void OCV_merge1(MatArray planes, int count, MatHandle destination) {
  GuardVoid(__func__, [&] {
    std::vector<cv::Mat> matrices(ArrayMatrices(planes, count), ArrayMatrices(planes, count) + count);
    CheckPlanes(matrices.data(), matrices.size());
    Write(destination, [&](cv::Mat& out) { cv::merge(matrices.data(), matrices.size(), out); });
  });
}

void OCV_equalizeHist(MatHandle source, MatHandle destination) {
  GuardVoid(__func__, [&] { Write(destination, [&](cv::Mat& out) { cv::equalizeHist(M(source), out); }); });
}

void OCV_cvtColor(MatHandle source, MatHandle destination, int code, int channels) {
  GuardVoid(__func__, [&] { Write(destination, [&](cv::Mat& out) { cv::cvtColor(M(source), out, code, channels); }); });
}

int OCV_threshold(MatHandle source, MatHandle destination, double threshold, double max_value, int type) {
  return Guard(__func__, 0, [&] {
    double used = 0;
    Write(destination, [&](cv::Mat& out) { used = cv::threshold(M(source), out, threshold, max_value, type); });
    return ToInt(used, "threshold");
  });
}

void OCV_absdiff(MatHandle first, MatHandle second, MatHandle destination) {
  GuardVoid(__func__, [&] { Write(destination, [&](cv::Mat& out) { cv::absdiff(M(first), M(second), out); }); });
}

void OCV_inRange(MatHandle source, const GlimmerScalar* lower, const GlimmerScalar* upper, MatHandle destination) {
  GuardVoid(__func__, [&] { Write(destination, [&](cv::Mat& out) { cv::inRange(M(source), ScalarArg(lower), ScalarArg(upper), out); }); });
}

void OCV_inRange1(MatHandle source, MatHandle lower, MatHandle upper, MatHandle destination) {
  GuardVoid(__func__, [&] { Write(destination, [&](cv::Mat& out) { cv::inRange(M(source), M(lower), M(upper), out); }); });
}

MatHandle OCV_getStructuringElement(int shape, const GlimmerSize* size, const GlimmerPoint* anchor) {
  return GuardNew(__func__, [&] {
    return NewMat(cv::getStructuringElement(shape, SizeArg(size), Anchor(anchor, SizeArg(size))));
  });
}

void OCV_morphologyEx(MatHandle source, MatHandle destination, int operation, MatHandle kernel,
                      const GlimmerPoint* anchor, int iterations, int border) {
  GuardVoid(__func__, [&] {
    const cv::Mat& k = M(kernel);
    Write(destination, [&](cv::Mat& out) {
      cv::morphologyEx(M(source), out, operation, k, Anchor(anchor, k.size()), iterations, border);
    });
  });
}

void OCV_erode(MatHandle source, MatHandle destination, MatHandle kernel, const GlimmerPoint* anchor, int iterations,
               int border) {
  GuardVoid(__func__, [&] {
    const cv::Mat& k = M(kernel);
    Write(destination, [&](cv::Mat& out) { cv::erode(M(source), out, k, Anchor(anchor, k.size()), iterations, border); });
  });
}

void OCV_dilate(MatHandle source, MatHandle destination, MatHandle kernel, const GlimmerPoint* anchor,
                int iterations, int border) {
  GuardVoid(__func__, [&] {
    const cv::Mat& k = M(kernel);
    Write(destination, [&](cv::Mat& out) { cv::dilate(M(source), out, k, Anchor(anchor, k.size()), iterations, border); });
  });
}

void OCV_vconcat(MatHandle top, MatHandle bottom, MatHandle destination) {
  GuardVoid(__func__, [&] { Write(destination, [&](cv::Mat& out) { cv::vconcat(M(top), M(bottom), out); }); });
}

void OCV_Canny(MatHandle image, MatHandle edges, double threshold1, double threshold2, int aperture,
               int l2_gradient) {
  GuardVoid(__func__, [&] {
    Write(edges, [&](cv::Mat& out) { cv::Canny(M(image), out, threshold1, threshold2, aperture, l2_gradient != 0); });
  });
}

void OCV_Canny1(MatHandle dx, MatHandle dy, MatHandle edges, double threshold1, double threshold2, int l2_gradient) {
  GuardVoid(__func__, [&] {
    Write(edges, [&](cv::Mat& out) { cv::Canny(M(dx), M(dy), out, threshold1, threshold2, l2_gradient != 0); });
  });
}

void OCV_Scharr(MatHandle source, MatHandle destination, int depth, int dx, int dy, double scale, double delta,
                int border) {
  GuardVoid(__func__, [&] { Write(destination, [&](cv::Mat& out) { cv::Scharr(M(source), out, Depth(depth), dx, dy, scale, delta, border); }); });
}

void OCV_Sobel(MatHandle source, MatHandle destination, int depth, int dx, int dy, int size, double scale,
               double delta, int border) {
  GuardVoid(__func__, [&] { Write(destination, [&](cv::Mat& out) { cv::Sobel(M(source), out, Depth(depth), dx, dy, size, scale, delta, border); }); });
}

void OCV_laplacian(MatHandle source, MatHandle destination, int depth, int size, double scale, double delta,
                   int border) {
  GuardVoid(__func__, [&] { Write(destination, [&](cv::Mat& out) { cv::Laplacian(M(source), out, Depth(depth), size, scale, delta, border); }); });
}

void OCV_inpaint(MatHandle source, MatHandle mask, MatHandle destination, double radius, int method) {
  GuardVoid(__func__, [&] {
    if (!std::isfinite(radius)) throw std::invalid_argument("radius not a number");
    Write(destination, [&](cv::Mat& out) { cv::inpaint(M(source), M(mask), out, radius, method); });
  });
}

int OCV_floodFill(MatHandle image, const GlimmerPoint* seed, const GlimmerScalar* value) {
  return Guard(__func__, 0, [&] { return FloodFill(image, nullptr, seed, value, nullptr, nullptr, nullptr, 4); });
}

int OCV_floodFill1(MatHandle image, const GlimmerPoint* seed, const GlimmerScalar* value, GlimmerRect* filled,
                   const GlimmerScalar* low, const GlimmerScalar* high, int flags) {
  return Guard(__func__, 0, [&] { return FloodFill(image, nullptr, seed, value, filled, low, high, flags); });
}

int OCV_floodFill2(MatHandle image, MatHandle mask, const GlimmerPoint* seed, const GlimmerScalar* value) {
  return Guard(__func__, 0, [&] {
    M(mask);
    return FloodFill(image, mask, seed, value, nullptr, nullptr, nullptr, 4);
  });
}

int OCV_floodFill3(MatHandle image, MatHandle mask, const GlimmerPoint* seed, const GlimmerScalar* value,
                   GlimmerRect* filled, const GlimmerScalar* low, const GlimmerScalar* high, int flags) {
  return Guard(__func__, 0, [&] {
    M(mask);
    return FloodFill(image, mask, seed, value, filled, low, high, flags);
  });
}

int OCV_floodFill4(MatHandle image, int x, int y, double blue, double green, double red) {
  return Guard(__func__, 0, [&] {
    GlimmerPoint seed{x, y};
    GlimmerScalar value{{blue, green, red, 0}};
    return FloodFill(image, nullptr, &seed, &value, nullptr, nullptr, nullptr, 4);
  });
}

void OCV_swap_Mat(MatHandle a, MatHandle b) {
  GuardVoid(__func__, [&] { cv::swap(M(a), M(b)); });
}

void OCV_swap_Point2f(GlimmerPoint2f* a, GlimmerPoint2f* b) {
  GuardVoid(__func__, [&] {
    std::swap(Out(a, "float point"), Out(b, "float point"));
  });
}

void OCV_XuanZhuanTX(MatHandle m, double angle, int border) {
  GuardVoid(__func__, [&] {
    cv::Mat& image = M(m);
    if (image.empty()) throw std::invalid_argument("empty matrix");
    if (!std::isfinite(angle)) throw std::invalid_argument("angle not a number");
    // Rotated about the centre at scale 1 into a canvas that holds every
    // corner: the translation moves by half the growth each way.
    cv::Point2f centre(static_cast<float>(image.cols / 2), static_cast<float>(image.rows / 2));
    cv::Mat rotation = cv::getRotationMatrix2D(centre, angle, 1.0);
    cv::Rect bounds = cv::RotatedRect(centre, cv::Size2f(image.size()), static_cast<float>(angle)).boundingRect();
    rotation.at<double>(0, 2) += bounds.width / 2.0 - centre.x;
    rotation.at<double>(1, 2) += bounds.height / 2.0 - centre.y;
    cv::Mat rotated;
    cv::warpAffine(image, rotated, rotation, bounds.size(), cv::INTER_LINEAR, border);
    image = rotated;
  });
}

}  // extern "C"
