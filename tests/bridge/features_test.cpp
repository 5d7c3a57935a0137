// Features and shapes, against OpenCV.

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "glimmer_fixture.h"

namespace glimmer_test {
namespace {

class Features : public Glimmer {
 protected:
  void SetUp() override {
    shapes_ = cv::Mat::zeros(120, 160, CV_8UC1);
    cv::rectangle(shapes_, cv::Rect(10, 10, 40, 30), 255, -1);
    cv::rectangle(shapes_, cv::Rect(18, 16, 10, 10), 0, -1);  // a hole: a child contour
    cv::circle(shapes_, {110, 70}, 25, 255, -1);
    cv::findContours(shapes_, contours_, hierarchy_, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE);
  }
  cv::Mat shapes_;
  std::vector<std::vector<cv::Point>> contours_;
  std::vector<cv::Vec4i> hierarchy_;
};

TEST_F(Features, ContoursAndTheirRectangles) {
  MatHandle image = Make(shapes_);
  VectorHandle contours = CALL(VecPo_CJian), hierarchy = CALL(Vec4i_CJian), matrices = CALL(VeMat_CJian);
  ASSERT_EQ(CALL(OCV_findContours, image, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE, nullptr),
            static_cast<int>(contours_.size()));
  ASSERT_EQ(CALL(Vec4i_size, hierarchy), static_cast<int>(hierarchy_.size()));
  for (size_t i = 0; i < contours_.size(); ++i) {
    SCOPED_TRACE(i);
    int links[4];
    CALL(Vec4i_Qzhi, hierarchy, static_cast<int>(i), links);
    EXPECT_EQ(cv::Vec4i(links[0], links[1], links[2], links[3]), hierarchy_[i]);
    GlimmerRect rect{};
    CALL(OCV_boundingRect2, contours, static_cast<int>(i), &rect);
    cv::Rect expected = cv::boundingRect(contours_[i]);
    EXPECT_EQ(cv::Rect(rect.x, rect.y, rect.width, rect.height), expected);
    GlimmerRotatedRect box{};
    CALL(OCV_minAreaRect1, contours, static_cast<int>(i), &box);
    cv::RotatedRect expected_box = cv::minAreaRect(contours_[i]);
    EXPECT_FLOAT_EQ(box.width * box.height, expected_box.size.area());

    VectorHandle points = CALL(VePoint_CJian);
    CALL(VecPo_qdyq, contours, static_cast<int>(i), points);
    CALL(OCV_boundingRect, points, &rect);
    EXPECT_EQ(cv::Rect(rect.x, rect.y, rect.width, rect.height), expected);
    CALL(OCV_minAreaRect, points, &box);
    EXPECT_FLOAT_EQ(box.center_x, expected_box.center.x);
    CALL(VePoint_XHui, points);
  }
  GlimmerPoint offset{5, -2};
  EXPECT_EQ(CALL(OCV_findContours1, image, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE, &offset), 2);
  EXPECT_EQ(CALL(OCV_findContours2, image, matrices, hierarchy, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE),
            static_cast<int>(contours_.size()));
  GlimmerRect rect{};
  CALL(OCV_boundingRect1, image, &rect);
  EXPECT_EQ(cv::Rect(rect.x, rect.y, rect.width, rect.height), cv::boundingRect(shapes_));
  CALL(VecPo_XHui, contours);
  CALL(Vec4i_XHui, hierarchy);
  CALL(VeMat_XHui, matrices);
  Free(image);
}

TEST_F(Features, DrawContoursAsOpenCvDraws) {
  MatHandle image = Make(shapes_);
  VectorHandle contours = CALL(VecPo_CJian), hierarchy = CALL(Vec4i_CJian);
  CALL(OCV_findContours, image, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE, nullptr);
  GlimmerScalar grey{{128, 0, 0, 0}};
  MatHandle canvas = CALL(Mat_zeros, 120, 160, 0);
  CALL(OCV_drawContours, canvas, contours, -1, &grey, 2, cv::LINE_8, hierarchy, 1, nullptr);
  cv::Mat expected = cv::Mat::zeros(120, 160, CV_8U);
  cv::drawContours(expected, contours_, -1, 128, 2, cv::LINE_8, hierarchy_, 1);
  EXPECT_TRUE(SameMat(Read(canvas), expected));
  CALL(OCV_drawContours1, canvas, contours, 0, &grey, -1);
  cv::drawContours(expected, contours_, 0, 128, -1);
  EXPECT_TRUE(SameMat(Read(canvas), expected));
  CALL(VecPo_XHui, contours);
  CALL(Vec4i_XHui, hierarchy);
  Free(image);
  Free(canvas);
}

TEST_F(Features, CirclesCornersAndFlow) {
  cv::Mat scene = cv::Mat::zeros(200, 200, CV_8UC1);
  cv::circle(scene, {70, 80}, 30, 255, 3);
  cv::rectangle(scene, cv::Rect(120, 120, 40, 30), 200, -1);
  cv::GaussianBlur(scene, scene, {5, 5}, 1.5);
  MatHandle image = Make(scene);

  VectorHandle circles = CALL(Vec3f_CJian);
  CALL(OCV_HoughCircles, image, circles, cv::HOUGH_GRADIENT, 1, 50, 100, 20, 10, 60);
  std::vector<cv::Vec3f> expected_circles;
  cv::HoughCircles(scene, expected_circles, cv::HOUGH_GRADIENT, 1, 50, 100, 20, 10, 60);
  ASSERT_EQ(CALL(Vec3f_size, circles), static_cast<int>(expected_circles.size()));
  for (int i = 0; i < CALL(Vec3f_size, circles); ++i) {
    float values[3];
    CALL(Vec3f_Qzhi, circles, i, values);
    EXPECT_EQ(cv::Vec3f(values[0], values[1], values[2]), expected_circles[static_cast<size_t>(i)]);
  }

  VectorHandle corners = CALL(VePoint2f_CJian);
  CALL(OCV_goodFeaturesToTrack, image, corners, 10, 0.05, 5, nullptr, 3, 0, 0.04);
  std::vector<cv::Point2f> expected_corners;
  cv::goodFeaturesToTrack(scene, expected_corners, 10, 0.05, 5, cv::noArray(), 3, false, 0.04);
  ASSERT_EQ(CALL(VePoint2f_size, corners), static_cast<int>(expected_corners.size()));

  cv::Mat moved;
  cv::warpAffine(scene, moved, cv::Mat_<double>({2, 3}, {1, 0, 3, 0, 1, 2}), scene.size());
  MatHandle next = Make(moved);
  VectorHandle found = CALL(VePoint2f_CJian), status = CALL(Veuchar_CJian), error = CALL(Vefloat_CJian);
  GlimmerSize window{21, 21};
  CALL(OCV_calcOpticalFlowPyrLK, image, next, corners, found, status, error, &window, 3);
  std::vector<cv::Point2f> expected_found;
  std::vector<uchar> expected_status;
  std::vector<float> expected_error;
  cv::calcOpticalFlowPyrLK(scene, moved, expected_corners, expected_found, expected_status, expected_error, {21, 21}, 3);
  ASSERT_EQ(CALL(VePoint2f_size, found), static_cast<int>(expected_found.size()));
  for (int i = 0; i < CALL(VePoint2f_size, found); ++i) {
    GlimmerPoint2f p{};
    CALL(VePoint2f_Qzhi, found, i, &p);
    EXPECT_EQ(p.x, expected_found[static_cast<size_t>(i)].x);
    EXPECT_EQ(CALL(Veuchar_at1, status, i), expected_status[static_cast<size_t>(i)]);
    EXPECT_EQ(CALL(Veuchar_Qzhi, status, i), expected_status[static_cast<size_t>(i)]);
    double e = -1;
    CALL(Vefloat_at1, error, i, &e);
    EXPECT_EQ(e, expected_error[static_cast<size_t>(i)]);
  }
  EXPECT_EQ(CALL(Veuchar_size, status), static_cast<int>(expected_status.size()));
  EXPECT_EQ(CALL(Vefloat_size, error), static_cast<int>(expected_error.size()));
  CALL(Veuchar_clear, status);
  CALL(Vefloat_clear, error);
  CALL(Vec3f_clear, circles);
  EXPECT_EQ(CALL(Veuchar_size, status), 0);
  EXPECT_EQ(CALL(Vefloat_size, error), 0);
  EXPECT_EQ(CALL(Vec3f_size, circles), 0);
  CALL(Vec3f_XHui, circles);
  CALL(VePoint2f_XHui, corners);
  CALL(VePoint2f_XHui, found);
  CALL(Veuchar_XHui, status);
  CALL(Vefloat_XHui, error);
  Free(image);
  Free(next);
}

TEST_F(Features, HostileCallsGiveEmptyValues) {
  MatHandle image = Make(shapes_), colour = CALL(Mat_zeros, 10, 10, 16), empty = CALL(Mat_CJian);
  VectorHandle contours = CALL(VecPo_CJian), hierarchy = CALL(Vec4i_CJian), points = CALL(VePoint_CJian);
  CALL(OCV_findContours, image, contours, hierarchy, cv::RETR_TREE, cv::CHAIN_APPROX_SIMPLE, nullptr);
  VectorHandle wrong = CALL(Vec4i_CJian);  // a hierarchy whose links lead outside
  GlimmerScalar white{{255, 0, 0, 0}};
  GlimmerRect rect{-1, -1, -1, -1};
  GlimmerRotatedRect box{-1, -1, -1, -1, -1};
  ExpectRefused({
      {"OCV_findContours", "a colour image", [&] { return CALL(OCV_findContours, colour, contours, hierarchy, 0, 1, nullptr) == 0; }},
      {"OCV_findContours", "contours into a vector of points", [&] { return CALL(OCV_findContours, image, points, hierarchy, 0, 1, nullptr) == 0; }},
      {"OCV_findContours1", "an unknown mode", [&] { return CALL(OCV_findContours1, image, contours, 9, 1, nullptr) == 0; }},
      {"OCV_findContours2", "a null vector", [&] { return CALL(OCV_findContours2, image, nullptr, hierarchy, 0, 1) == 0; }},
      {"OCV_drawContours", "an index past the contours", [&] {
         CALL(OCV_drawContours, image, contours, 99, &white, 1, 8, nullptr, 0, nullptr);
         return true;
       }},
      {"OCV_drawContours", "a hierarchy of another length", [&] {
         CALL(OCV_drawContours, image, contours, -1, &white, 1, 8, wrong, 3, nullptr);
         return true;
       }},
      {"OCV_drawContours1", "a null colour", [&] { CALL(OCV_drawContours1, image, contours, 0, nullptr, 1); return true; }},
      {"OCV_boundingRect", "a null rectangle", [&] { CALL(OCV_boundingRect, points, nullptr); return true; }},
      {"OCV_boundingRect1", "a colour matrix", [&] { CALL(OCV_boundingRect1, colour, &rect); return rect.x == -1; }},
      {"OCV_boundingRect2", "an index past the contours", [&] { CALL(OCV_boundingRect2, contours, 50, &rect); return rect.x == -1; }},
      {"OCV_minAreaRect", "a matrix for the points", [&] { CALL(OCV_minAreaRect, image, &box); return box.width == -1; }},
      {"OCV_minAreaRect1", "a negative index", [&] { CALL(OCV_minAreaRect1, contours, -1, &box); return box.width == -1; }},
      {"OCV_HoughCircles", "a colour image", [&] { VectorHandle c = CALL(Vec3f_CJian); CALL(OCV_HoughCircles, colour, c, 3, 1, 1, 1, 1, 0, 0); bool e = CALL(Vec3f_size, c) == 0; CALL(Vec3f_XHui, c); return e; }},
      {"OCV_goodFeaturesToTrack", "a mask of another size", [&] { VectorHandle c = CALL(VePoint2f_CJian); CALL(OCV_goodFeaturesToTrack, image, c, 5, 0.1, 1, colour, 3, 0, 0.04); bool e = CALL(VePoint2f_size, c) == 0; CALL(VePoint2f_XHui, c); return e; }},
      {"OCV_calcOpticalFlowPyrLK", "no vector for the errors", [&] {
         VectorHandle a = CALL(VePoint2f_CJian), b = CALL(VePoint2f_CJian), s = CALL(Veuchar_CJian), e = CALL(Vefloat_CJian);
         GlimmerPoint2f p{1, 1};
         CALL(VePoint2f_insert, a, 0, &p);
         CALL(OCV_calcOpticalFlowPyrLK, image, image, a, b, s, nullptr, nullptr, 2);
         bool empty_result = CALL(VePoint2f_size, b) == 0;
         CALL(VePoint2f_XHui, a); CALL(VePoint2f_XHui, b); CALL(Veuchar_XHui, s); CALL(Vefloat_XHui, e);
         return empty_result;
       }},
  });
  CALL(VecPo_XHui, contours);
  CALL(Vec4i_XHui, hierarchy);
  CALL(Vec4i_XHui, wrong);
  CALL(VePoint_XHui, points);
  for (MatHandle m : {image, colour, empty}) Free(m);
}

}  // namespace
}  // namespace glimmer_test
