// Value structures: create, set, get, destroy.

#include <opencv2/core.hpp>

#include "glimmer_fixture.h"

namespace glimmer_test {
namespace {

using ValueStructures = Glimmer;

TEST_F(ValueStructures, SetAndGetBack) {
  GlimmerRect* rect = CALL(Rect_CJian);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(CALL(Rect_Gwidth, rect), 0);
  EXPECT_EQ(CALL(Rect_x, rect, 3), 3);
  EXPECT_EQ(CALL(Rect_y, rect, 4), 4);
  EXPECT_EQ(CALL(Rect_width, rect, 5), 5);
  EXPECT_EQ(CALL(Rect_height, rect, 6), 6);
  EXPECT_EQ(CALL(Rect_Gx, rect) * 1000 + CALL(Rect_Gy, rect) * 100 + CALL(Rect_Gwidth, rect) * 10 + CALL(Rect_Gheight, rect), 3456);
  GlimmerRect* filled = CALL(Rect_CJian1, 1, 2, 3, 4);
  EXPECT_EQ(filled->height, 4);

  GlimmerPoint* point = CALL(Point_CJian, -7, 9);
  EXPECT_EQ(CALL(Point_GetX, point), -7);
  EXPECT_EQ(CALL(Point_GetY, point), 9);
  GlimmerSize* size = CALL(Size_CJian, 640, 480);
  EXPECT_EQ(size->width, 640);
  GlimmerScalar* four = CALL(Scalar_CJian, 1, 2, 3, 4);
  GlimmerScalar* one = CALL(Scalar_CJian1, 9);
  EXPECT_EQ(four->val[3], 4);
  EXPECT_EQ(one->val[0], 9);
  EXPECT_EQ(one->val[1], 0);

  // A rectangle handle is as good as caller memory where a rectangle goes.
  MatHandle m = CALL(Mat_zeros, 10, 10, 0);
  MatHandle region = CALL(Mat_qjqy, m, filled);
  EXPECT_EQ(CALL(Mat_rows, region), 4);

  GlimmerRotatedRect* turned = CALL(RRect_CJian, 10, 20, 8, 4, 30);
  GlimmerPoint2f corners[4];
  CALL(RRect_points, turned, corners);
  cv::Point2f expected[4];
  cv::RotatedRect({10, 20}, {8, 4}, 30).points(expected);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(corners[i].x, expected[i].x);
    EXPECT_FLOAT_EQ(corners[i].y, expected[i].y);
  }

  GlimmerRotatedRect* box = CALL(CvBox2D_CJian);
  CALL(CvBox2D_center_xy, box, 1.5, 2.5);
  CALL(CvBox2D_size_width, box, 3.5);
  CALL(CvBox2D_size_height, box, 4.5);
  CALL(CvBox2D_angle, box, 45);
  double values[5];
  CALL(CvBox2D_GetCenter_x, box, &values[0]);
  CALL(CvBox2D_GetCenter_y, box, &values[1]);
  CALL(CvBox2D_GetWidth, box, &values[2]);
  CALL(CvBox2D_GetHeight, box, &values[3]);
  CALL(CvBox2D_GetAngle, box, &values[4]);
  EXPECT_EQ(std::vector<double>(values, values + 5), (std::vector<double>{1.5, 2.5, 3.5, 4.5, 45}));

  GlimmerVec3b* colour = CALL(Vec3b_CJian, 1, 2, 300);
  EXPECT_EQ(CALL(Vec3b_Qzhi, colour, 0), 1);
  EXPECT_EQ(CALL(Vec3b_Qzhi, colour, 2), 255);
  GlimmerFont* font = CALL(CvFont_CJian);
  EXPECT_EQ(font->thickness, 0);

  CALL(Rect_XHui, rect);
  CALL(Rect_XHui, filled);
  CALL(Point_XHui, point);
  CALL(Size_XHui, size);
  CALL(Scalar_XHui, four);
  CALL(Scalar_XHui, one);
  CALL(RRect_XHui, turned);
  CALL(CvBox2D_XHui, box);
  CALL(Vec3b_XHui, colour);
  CALL(CvFont_XHui, font);
  Free(region);
  Free(m);
}

TEST_F(ValueStructures, HostileCallsGiveEmptyValues) {
  GlimmerRect mine{1, 2, 3, 4};
  GlimmerPoint* point = CALL(Point_CJian, 1, 1);
  GlimmerRect* freed = CALL(Rect_CJian);
  CALL(Rect_XHui, freed);
  GlimmerVec3b* colour = CALL(Vec3b_CJian, 1, 2, 3);
  double value = -1;
  MatHandle m = CALL(Mat_zeros, 4, 4, 0);
  ExpectRefused({
      {"Rect_x", "caller memory, not a rectangle handle", [&] { return CALL(Rect_x, &mine, 9) == 0 && mine.x == 1; }},
      {"Rect_Gx", "a point handle", [&] { return CALL(Rect_Gx, reinterpret_cast<GlimmerRect*>(point)) == 0; }},
      {"Rect_Gy", "a freed rectangle", [&] { return CALL(Rect_Gy, freed) == 0; }},
      {"Rect_Gwidth", "null", [&] { return CALL(Rect_Gwidth, nullptr) == 0; }},
      {"Rect_XHui", "freed twice", [&] { CALL(Rect_XHui, freed); return true; }},
      {"Rect_XHui", "a matrix", [&] { CALL(Rect_XHui, static_cast<GlimmerRect*>(m)); return CALL(Mat_rows, m) == 4; }},
      {"Point_GetX", "a colour handle", [&] { return CALL(Point_GetX, reinterpret_cast<GlimmerPoint*>(colour)) == 0; }},
      {"Point_XHui", "caller memory", [&] { CALL(Point_XHui, reinterpret_cast<GlimmerPoint*>(&mine)); return true; }},
      {"Size_XHui", "a point handle", [&] { CALL(Size_XHui, reinterpret_cast<GlimmerSize*>(point)); return CALL(Point_GetX, point) == 1; }},
      {"RRect_points", "null corners", [&] {
         GlimmerRotatedRect* r = CALL(RRect_CJian, 0, 0, 1, 1, 0);
         CALL(RRect_points, r, nullptr);
         CALL(RRect_XHui, r);
         return true;
       }},
      {"CvBox2D_GetAngle", "a null value", [&] {
         GlimmerRotatedRect* b = CALL(CvBox2D_CJian);
         CALL(CvBox2D_GetAngle, b, nullptr);
         CALL(CvBox2D_XHui, b);
         return true;
       }},
      {"CvBox2D_GetWidth", "a rectangle handle", [&] {
         GlimmerRect* r = CALL(Rect_CJian1, 1, 1, 1, 1);
         CALL(CvBox2D_GetWidth, reinterpret_cast<GlimmerRotatedRect*>(r), &value);
         CALL(Rect_XHui, r);
         return value == -1;
       }},
      {"Vec3b_Qzhi", "index 3", [&] { return CALL(Vec3b_Qzhi, colour, 3) == 0; }},
      {"Vec3b_Qzhi", "index -1", [&] { return CALL(Vec3b_Qzhi, colour, -1) == 0; }},
      {"Mat_qjqy", "a colour handle for a rectangle", [&] {
         MatHandle r = CALL(Mat_qjqy, m, reinterpret_cast<GlimmerRect*>(colour));
         bool e = CALL(Mat_empty, r) == 1;
         Free(r);
         return e;
       }},
  });
  CALL(Point_XHui, point);
  CALL(Vec3b_XHui, colour);
  Free(m);
}

}  // namespace
}  // namespace glimmer_test
