// Features and shapes: contours, bounding and rotated rectangles, circles,
// corners, optical flow.

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "bridge/guard.h"
#include "bridge/vectors.h"

using namespace glimmer;

namespace {

using Contour = std::vector<cv::Point>;

int CountOf(size_t size) { return size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size); }

// A hierarchy drawContours may follow: one entry per contour, every link a
// contour or -1, so that following it stays inside the contours.
void CheckHierarchy(const std::vector<cv::Vec4i>& hierarchy, size_t contours) {
  if (hierarchy.size() != contours) throw std::invalid_argument("hierarchy of another length than the contours");
  for (const cv::Vec4i& links : hierarchy) {
    for (int i = 0; i < 4; ++i) {
      if (links[i] < -1 || links[i] >= static_cast<int>(contours)) throw std::invalid_argument("hierarchy link outside the contours");
    }
  }
}

void DrawContours(MatHandle image, VectorHandle contours, int index, const GlimmerScalar* colour, int thickness,
                  int line_type, VectorHandle hierarchy, int max_level, const GlimmerPoint* offset) {
  cv::Mat& m = M(image);
  const std::vector<Contour>& all = Vec<Contour>(contours);
  if (index != -1) Index(index, all.size());
  std::vector<cv::Vec4i> links;
  if (hierarchy) {
    links = Vec<cv::Vec4i>(hierarchy);
    CheckHierarchy(links, all.size());
  }
  cv::drawContours(m, all, index, ScalarArg(colour), thickness, line_type, hierarchy ? cv::_InputArray(links) : cv::_InputArray(),
                   max_level, PointOr(offset, {}));
}

}  // namespace

extern "C" {

int OCV_findContours(MatHandle image, VectorHandle contours, VectorHandle hierarchy, int mode, int method,
                     const GlimmerPoint* offset) {
  return Guard(__func__, 0, [&] {
    cv::Mat m = M(image);
    std::vector<Contour>& found = Mutable<Contour>(contours);
    cv::findContours(m, found, Mutable<cv::Vec4i>(hierarchy), mode, method, PointOr(offset, {}));
    return CountOf(found.size());
  });
}

int OCV_findContours1(MatHandle image, VectorHandle contours, int mode, int method, const GlimmerPoint* offset) {
  return Guard(__func__, 0, [&] {
    cv::Mat m = M(image);
    std::vector<Contour>& found = Mutable<Contour>(contours);
    cv::findContours(m, found, mode, method, PointOr(offset, {}));
    return CountOf(found.size());
  });
}

int OCV_findContours2(MatHandle image, VectorHandle contours, VectorHandle hierarchy, int mode, int method) {
  return Guard(__func__, 0, [&] {
    cv::Mat m = M(image);  // a header of its own: the image may be an element of the vector
    std::vector<cv::Mat>& found = Mutable<cv::Mat>(contours);
    cv::findContours(m, found, Mutable<cv::Vec4i>(hierarchy), mode, method);
    return CountOf(found.size());
  });
}

void OCV_drawContours(MatHandle image, VectorHandle contours, int index, const GlimmerScalar* colour, int thickness,
                      int line_type, VectorHandle hierarchy, int max_level, const GlimmerPoint* offset) {
  GuardVoid(__func__, [&] {
    DrawContours(image, contours, index, colour, thickness, line_type, hierarchy, max_level, offset);
  });
}

void OCV_drawContours1(MatHandle image, VectorHandle contours, int index, const GlimmerScalar* colour,
                       int thickness) {
  GuardVoid(__func__, [&] {
    DrawContours(image, contours, index, colour, thickness, cv::LINE_8, nullptr, INT_MAX, nullptr);
  });
}

void OCV_boundingRect(VectorHandle points, GlimmerRect* rect) {
  GuardVoid(__func__, [&] { V(rect, Kind::kRect, "rectangle") = FromRect(cv::boundingRect(Vec<cv::Point>(points))); });
}

void OCV_boundingRect1(MatHandle points, GlimmerRect* rect) {
  GuardVoid(__func__, [&] { V(rect, Kind::kRect, "rectangle") = FromRect(cv::boundingRect(M(points))); });
}

void OCV_boundingRect2(VectorHandle contours, int index, GlimmerRect* rect) {
  GuardVoid(__func__, [&] {
    const std::vector<Contour>& all = Vec<Contour>(contours);
    V(rect, Kind::kRect, "rectangle") = FromRect(cv::boundingRect(all[Index(index, all.size())]));
  });
}

void OCV_minAreaRect(VectorHandle points, GlimmerRotatedRect* box) {
  GuardVoid(__func__, [&] {
    V(box, Kind::kRotatedRect, "rotated rectangle") = FromBox(cv::minAreaRect(Vec<cv::Point>(points)));
  });
}

void OCV_minAreaRect1(VectorHandle contours, int index, GlimmerRotatedRect* box) {
  GuardVoid(__func__, [&] {
    const std::vector<Contour>& all = Vec<Contour>(contours);
    V(box, Kind::kRotatedRect, "rotated rectangle") = FromBox(cv::minAreaRect(all[Index(index, all.size())]));
  });
}

void OCV_HoughCircles(MatHandle image, VectorHandle circles, int method, double dp, double min_distance,
                      double param1, double param2, int min_radius, int max_radius) {
  GuardVoid(__func__, [&] {
    cv::HoughCircles(M(image), Mutable<cv::Vec3f>(circles), method, dp, min_distance, param1, param2, min_radius,
                     max_radius);
  });
}

void OCV_goodFeaturesToTrack(MatHandle image, VectorHandle corners, int max_corners, double quality,
                             double min_distance, MatHandle mask, int block_size, int use_harris, double k) {
  GuardVoid(__func__, [&] {
    cv::Mat m = M(image);
    cv::Mat no_mask;
    const cv::Mat& mask_matrix = mask ? M(mask) : no_mask;
    cv::goodFeaturesToTrack(m, Mutable<cv::Point2f>(corners), max_corners, quality, min_distance, mask_matrix,
                            block_size, use_harris != 0, k);
  });
}

void OCV_calcOpticalFlowPyrLK(MatHandle previous, MatHandle next, VectorHandle previous_points,
                              VectorHandle next_points, VectorHandle status, VectorHandle error,
                              const GlimmerSize* window, int max_level) {
  GuardVoid(__func__, [&] {
    std::vector<cv::Point2f> from = Vec<cv::Point2f>(previous_points);  // next_points may be the same vector
    std::vector<cv::Point2f>& to = Mutable<cv::Point2f>(next_points);
    cv::calcOpticalFlowPyrLK(M(previous), M(next), from, to, Mutable<uchar>(status), Mutable<float>(error),
                             SizeOr(window, {21, 21}), max_level);
  });
}

}  // extern "C"
