// Vectors: sizes, elements, iteration, and element handles that end when
// their vector changes.

#include <opencv2/imgproc.hpp>

#include "glimmer_fixture.h"

namespace glimmer_test {
namespace {

using Vectors = Glimmer;

TEST_F(Vectors, FloatPointsEditedInPlace) {
  VectorHandle v = CALL(VePoint2f_CJian), copy = CALL(VePoint2f_CJian);
  GlimmerPoint2f a{1.5f, 2.5f}, b{3, 4}, c{-1, -2};
  CALL(VePoint2f_insert, v, 0, &a);
  CALL(VePoint2f_insert, v, 1, &b);  // at the end
  CALL(VePoint2f_insert, v, 0, &c);  // before the first
  ASSERT_EQ(CALL(VePoint2f_size, v), 3);
  double x = 0, y = 0;
  CALL(VePoint2f_QuX, v, 1, &x);
  CALL(VePoint2f_QuY, v, 2, &y);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, 4);
  CALL(VePoint2f_Zzhi, v, 0, &b);
  GlimmerPoint2f got{};
  CALL(VePoint2f_Qzhi, v, 0, &got);
  EXPECT_EQ(got.x, 3);
  CALL(VePoint2f_fuzhidao, v, copy);
  EXPECT_EQ(CALL(VePoint2f_size, copy), 3);
  CALL(VePoint2f_resize, v, 10);
  EXPECT_EQ(CALL(VePoint2f_size, v), 10);
  CALL(VePoint2f_clear, v);
  EXPECT_EQ(CALL(VePoint2f_size, v), 0);
  EXPECT_EQ(CALL(VePoint2f_size, copy), 3);
  CALL(VePoint2f_XHui, v);
  CALL(VePoint2f_XHui, copy);
}

TEST_F(Vectors, RectanglesFromADetectionLikeResult) {
  VectorHandle v = CALL(VecRect_CJian, 3);
  ASSERT_EQ(CALL(VeRect_size, v), 3);
  GlimmerRect* second = CALL(VeRect_at, v, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(CALL(Rect_width, second, 12), 12);  // a rectangle lent by its vector
  EXPECT_EQ(CALL(VeRect_GetWidth, v, 1), 12);
  EXPECT_EQ(CALL(VeRect_Qcyzz, v, 1), second);
  GlimmerRect copy{};
  CALL(VeRect_GetRect, v, 1, &copy);
  EXPECT_EQ(copy.width, 12);
  CALL(VeRect_at1, v, 0, &copy);
  EXPECT_EQ(copy.width, 0);
  CALL(VeRect_Qcy, v, 2, &copy);
  EXPECT_EQ(CALL(VeRect_GetX, v, 2) + CALL(VeRect_GetY, v, 2) + CALL(VeRect_GetHeight, v, 2), 0);
  CALL(VeRect_clear, v);
  // The lent rectangle went with the change.
  EXPECT_EQ(CALL(Rect_Gwidth, second), 0);
  EXPECT_EQ(LastError().rfind("Rect_Gwidth: ", 0), 0u);
  CALL(Rect_XHui, second);
  CALL(VeRect_XHui, v);
  VectorHandle empty = CALL(VeRect_CJian);
  EXPECT_EQ(CALL(VeRect_size, empty), 0);
  CALL(VeRect_XHui, empty);
}

TEST_F(Vectors, MatricesPointsAndNumbers) {
  cv::Mat colour(3, 4, CV_8UC3, cv::Scalar(1, 2, 3));
  MatHandle m = Make(colour);
  VectorHandle planes = CALL(VeMat_CJian);
  CALL(OCV_split, m, planes);
  MatHandle lent = CALL(VeMat_at, planes, 2);
  EXPECT_EQ(CALL(VeMat_Qcyzz, planes, 2), lent);
  EXPECT_EQ(CALL(Mat_GetChar, lent, 0, 0), 3);
  MatHandle own = CALL(VeMat_Qcy, planes, 1);
  MatHandle into = CALL(Mat_CJian);
  CALL(VeMat_at1, planes, 0, into);
  EXPECT_EQ(CALL(Mat_GetChar, into, 2, 3), 1);
  CALL(VeMat_clear, planes);
  EXPECT_EQ(CALL(Mat_rows, lent), 0);       // the lent element is gone
  EXPECT_EQ(CALL(Mat_GetChar, own, 1, 1), 2);  // the copy stays
  CALL(VeMat_XHui, planes);
  for (MatHandle h : {m, own, into}) Free(h);

  // Contours give point lists, hierarchies and, through them, points.
  cv::Mat shapes = cv::Mat::zeros(50, 50, CV_8U);
  cv::rectangle(shapes, cv::Rect(5, 6, 10, 12), 255, -1);
  MatHandle image = Make(shapes);
  VectorHandle contours = CALL(VecPo_CJian), hierarchy = CALL(Vec4i_CJian), points = CALL(VePoint_CJian);
  ASSERT_EQ(CALL(OCV_findContours, image, contours, hierarchy, 0, 2, nullptr), 1);
  EXPECT_EQ(CALL(VecPo_size, contours), 1);
  VectorHandle first = CALL(VecPo_qdyq1, contours, 0);
  EXPECT_EQ(CALL(VePoint_size, first), 4);
  CALL(VecPo_qdyq, contours, 0, points);
  GlimmerPoint p{}, q{};
  CALL(VePoint_begin1, points, &p);
  CALL(VePoint_Qzhi1, points, 0, &q);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(q.y, 6);
  CALL(VePoint_end1, points, &p);
  EXPECT_EQ(CALL(VePoint_end, points) - CALL(VePoint_begin, points), 4);
  int links[4];
  CALL(Vec4i_begin1, hierarchy, links);
  EXPECT_EQ(links[3], -1);
  CALL(Vec4i_end1, hierarchy, links);
  EXPECT_EQ(CALL(Vec4i_Qzhi1, hierarchy, 0, 0), -1);
  EXPECT_EQ(CALL(Vec4i_end, hierarchy) - CALL(Vec4i_begin, hierarchy), 4);
  CALL(VePoint_clear, first);  // a lent point list can be changed, not freed
  EXPECT_EQ(CALL(VePoint_size, first), 0);
  CALL(VePoint_XHui, first);
  EXPECT_EQ(LastError().rfind("VePoint_XHui: ", 0), 0u);
  CALL(VecPo_XHui, contours);
  EXPECT_EQ(CALL(VePoint_size, first), 0);
  CALL(Vec4i_clear, hierarchy);
  CALL(Vec4i_XHui, hierarchy);
  CALL(VePoint_clear, points);
  CALL(VePoint_XHui, points);
  Free(image);
}

TEST_F(Vectors, ThreeFloatElementsWithIterators) {
  cv::Mat scene = cv::Mat::zeros(120, 120, CV_8U);
  cv::circle(scene, {40, 40}, 20, 255, 2);
  cv::circle(scene, {90, 90}, 15, 255, 2);
  cv::GaussianBlur(scene, scene, {5, 5}, 1.5);
  MatHandle image = Make(scene);
  VectorHandle circles = CALL(Vec3f_CJian);
  CALL(OCV_HoughCircles, image, circles, cv::HOUGH_GRADIENT, 1, 30, 100, 15, 5, 40);
  int count = CALL(Vec3f_size, circles);
  ASSERT_GT(count, 0);
  int walked = 0;
  IteratorHandle it = CALL(Vec3f_begin1, circles);
  while (CALL(Vec3f_iterator_ycy, it)) {
    float values[3];
    CALL(Vec3f_iterator_qizhi, it, values);
    double radius = 0;
    CALL(Vec3f_Qzhi1, circles, walked, 2, &radius);
    EXPECT_FLOAT_EQ(values[2], static_cast<float>(radius));
    ++walked;
    CALL(Vec3f_iterator_xiage, it);
  }
  EXPECT_EQ(walked, count);
  IteratorHandle end = CALL(Vec3f_end1, circles);
  EXPECT_EQ(CALL(Vec3f_iterator_ycy, end), 0);
  EXPECT_EQ((CALL(Vec3f_end, circles) - CALL(Vec3f_begin, circles)) / 3, count);
  CALL(Vec3f_XHui, circles);
  EXPECT_EQ(CALL(Vec3f_iterator_ycy, it), 0);  // its vector is gone
  CALL(Vec3f_iterator_XHui, it);
  CALL(Vec3f_iterator_XHui, end);
  Free(image);
}

TEST_F(Vectors, HostileCallsGiveEmptyValues) {
  VectorHandle ints = CALL(Veint_CJian), rects = CALL(VeRect_CJian), floats = CALL(Vefloat_CJian);
  VectorHandle doubles = CALL(Vedouble_CJian), bytes = CALL(Veuchar_CJian), circles = CALL(Vec3f_CJian);
  VectorHandle quads = CALL(Vec4i_CJian), points = CALL(VePoint_CJian), fpoints = CALL(VePoint2f_CJian);
  VectorHandle contours = CALL(VecPo_CJian), mats = CALL(VeMat_CJian);
  VectorHandle freed = CALL(Veint_CJian);
  CALL(Veint_XHui, freed);
  MatHandle m = CALL(Mat_zeros, 2, 2, 0);
  int number = -5;
  double value = -5;
  float three[3] = {-5, -5, -5};
  GlimmerPoint2f p{1, 1};
  GlimmerRect r{-5, -5, -5, -5};
  ExpectRefused({
      {"Veint_size", "a vector of rectangles", [&] { return CALL(Veint_size, rects) == 0; }},
      {"Veint_size", "a freed vector", [&] { return CALL(Veint_size, freed) == 0; }},
      {"Veint_at", "an empty vector", [&] { return CALL(Veint_at, ints, 0) == nullptr; }},
      {"Veint_at1", "a negative index", [&] { return CALL(Veint_at1, ints, -1) == 0; }},
      {"Veint_Qzhi", "a matrix", [&] { return CALL(Veint_Qzhi, m, 0) == 0; }},
      {"Veint_Qcy", "index past the end", [&] { CALL(Veint_Qcy, ints, 3, &number); return number == -5; }},
      {"Veint_Qcyzz", "null", [&] { return CALL(Veint_Qcyzz, nullptr) == nullptr; }},
      {"Vefloat_at1", "an empty vector", [&] { CALL(Vefloat_at1, floats, 0, &value); return value == -5; }},
      {"Vedouble_at", "a vector of floats", [&] { CALL(Vedouble_at, floats, 0, &value); return value == -5; }},
      {"Vedouble_at", "an empty vector", [&] { CALL(Vedouble_at, doubles, 0, &value); return value == -5; }},
      {"Vedouble_size", "a vector of floats", [&] { return CALL(Vedouble_size, floats) == 0; }},
      {"Vedouble_clear", "a vector of bytes", [&] { CALL(Vedouble_clear, bytes); return CALL(Vedouble_size, doubles) == 0; }},
      {"Veuchar_at1", "an empty vector", [&] { return CALL(Veuchar_at1, bytes, 0) == 0; }},
      {"Veuchar_Qzhi", "a vector of integers", [&] { return CALL(Veuchar_Qzhi, ints, 0) == 0; }},
      {"Vec3f_Qzhi", "an empty vector", [&] { CALL(Vec3f_Qzhi, circles, 0, three); return three[0] == -5; }},
      {"Vec3f_Qzhi1", "an empty vector", [&] { CALL(Vec3f_Qzhi1, circles, 0, 0, &value); return value == -5; }},
      {"Vec3f_iterator_qizhi", "an iterator at the end", [&] {
         IteratorHandle it = CALL(Vec3f_end1, circles);
         CALL(Vec3f_iterator_qizhi, it, three);
         CALL(Vec3f_iterator_XHui, it);
         return three[0] == -5;
       }},
      {"Vec3f_iterator_xiage", "a vector for an iterator", [&] { return CALL(Vec3f_iterator_xiage, circles) == 0; }},
      {"Vec3f_iterator_XHui", "a vector for an iterator", [&] { CALL(Vec3f_iterator_XHui, circles); return CALL(Vec3f_size, circles) == 0; }},
      {"Vec4i_Qzhi1", "component 4", [&] { return CALL(Vec4i_Qzhi1, quads, 0, 4) == 0; }},
      {"Vec4i_begin1", "an empty vector", [&] { int four[4] = {-5}; CALL(Vec4i_begin1, quads, four); return four[0] == -5; }},
      {"VePoint_end1", "an empty vector", [&] { GlimmerPoint q{-5, -5}; CALL(VePoint_end1, points, &q); return q.x == -5; }},
      {"VePoint2f_insert", "past the end", [&] { CALL(VePoint2f_insert, fpoints, 1, &p); return CALL(VePoint2f_size, fpoints) == 0; }},
      {"VePoint2f_insert", "a null point", [&] { CALL(VePoint2f_insert, fpoints, 0, nullptr); return CALL(VePoint2f_size, fpoints) == 0; }},
      {"VePoint2f_resize", "a negative count", [&] { CALL(VePoint2f_resize, fpoints, -2); return CALL(VePoint2f_size, fpoints) == 0; }},
      {"VePoint2f_Zzhi", "an empty vector", [&] { CALL(VePoint2f_Zzhi, fpoints, 0, &p); return true; }},
      {"VePoint2f_fuzhidao", "into a vector of points", [&] { CALL(VePoint2f_fuzhidao, fpoints, points); return true; }},
      {"VeRect_GetRect", "an empty vector", [&] { CALL(VeRect_GetRect, rects, 0, &r); return r.x == -5; }},
      {"VeRect_at", "an empty vector", [&] { return CALL(VeRect_at, rects, 0) == nullptr; }},
      {"VecRect_CJian", "a negative count", [&] { return CALL(VecRect_CJian, -1) == nullptr; }},
      {"VecPo_qdyq", "an empty vector", [&] { CALL(VecPo_qdyq, contours, 0, points); return true; }},
      {"VecPo_qdyq1", "an empty vector", [&] { return CALL(VecPo_qdyq1, contours, 0) == nullptr; }},
      {"VeMat_at", "an empty vector", [&] { return CALL(VeMat_at, mats, 0) == nullptr; }},
      {"VeMat_Qcy", "an empty vector", [&] { MatHandle e = CALL(VeMat_Qcy, mats, 0); bool ok = CALL(Mat_empty, e) == 1; Free(e); return ok; }},
      {"VeMat_XHui", "a matrix", [&] { CALL(VeMat_XHui, m); return CALL(Mat_rows, m) == 2; }},
      {"VeRect_XHui", "a vector of integers", [&] { CALL(VeRect_XHui, ints); return CALL(Veint_size, ints) == 0; }},
  });
  for (auto [handle, destroy] : std::vector<std::pair<VectorHandle, const char*>>{
           {ints, "Veint_XHui"}, {rects, "VeRect_XHui"}, {floats, "Vefloat_XHui"}, {doubles, "Vedouble_XHui"},
           {bytes, "Veuchar_XHui"}, {circles, "Vec3f_XHui"}, {quads, "Vec4i_XHui"}, {points, "VePoint_XHui"},
           {fpoints, "VePoint2f_XHui"}, {contours, "VecPo_XHui"}, {mats, "VeMat_XHui"}}) {
    F<void(VectorHandle)>(destroy)(handle);
  }
  Free(m);
}

}  // namespace
}  // namespace glimmer_test
