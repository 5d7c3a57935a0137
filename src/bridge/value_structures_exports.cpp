// Value structures on the heap: rectangles, points, sizes, scalars, rotated
// rectangles (also as CvBox2D), fonts and three-byte colours. Their exports
// take the family's own handles only.

#include <opencv2/core.hpp>

#include "bridge/guard.h"

using namespace glimmer;

namespace {

template <typename Value>
Value& Own(Value* handle, Kind kind) {
  return Get<Value>(handle, kind);
}

template <typename Value>
Value* New(Kind kind, Value value) {
  return Make<Value>(kind, value);
}

float ToFloat(double value) { return static_cast<float>(value); }

}  // namespace

extern "C" {

GlimmerRect* Rect_CJian(void) {
  return Guard(__func__, static_cast<GlimmerRect*>(nullptr), [&] { return New(Kind::kRect, GlimmerRect{}); });
}

GlimmerRect* Rect_CJian1(int x, int y, int width, int height) {
  return Guard(__func__, static_cast<GlimmerRect*>(nullptr),
               [&] { return New(Kind::kRect, GlimmerRect{x, y, width, height}); });
}

int Rect_x(GlimmerRect* rect, int value) {
  return Guard(__func__, 0, [&] { return Own(rect, Kind::kRect).x = value; });
}

int Rect_y(GlimmerRect* rect, int value) {
  return Guard(__func__, 0, [&] { return Own(rect, Kind::kRect).y = value; });
}

int Rect_width(GlimmerRect* rect, int value) {
  return Guard(__func__, 0, [&] { return Own(rect, Kind::kRect).width = value; });
}

int Rect_height(GlimmerRect* rect, int value) {
  return Guard(__func__, 0, [&] { return Own(rect, Kind::kRect).height = value; });
}

int Rect_Gx(const GlimmerRect* rect) {
  return Guard(__func__, 0, [&] { return Own(rect, Kind::kRect).x; });
}

int Rect_Gy(const GlimmerRect* rect) {
  return Guard(__func__, 0, [&] { return Own(rect, Kind::kRect).y; });
}

int Rect_Gwidth(const GlimmerRect* rect) {
  return Guard(__func__, 0, [&] { return Own(rect, Kind::kRect).width; });
}

int Rect_Gheight(const GlimmerRect* rect) {
  return Guard(__func__, 0, [&] { return Own(rect, Kind::kRect).height; });
}

void Rect_XHui(GlimmerRect* rect) {
  GuardVoid(__func__, [&] { Release(rect, Kind::kRect); });
}

GlimmerPoint* Point_CJian(int x, int y) {
  return Guard(__func__, static_cast<GlimmerPoint*>(nullptr), [&] { return New(Kind::kPoint, GlimmerPoint{x, y}); });
}

int Point_GetX(const GlimmerPoint* point) {
  return Guard(__func__, 0, [&] { return Own(point, Kind::kPoint).x; });
}

int Point_GetY(const GlimmerPoint* point) {
  return Guard(__func__, 0, [&] { return Own(point, Kind::kPoint).y; });
}

void Point_XHui(GlimmerPoint* point) {
  GuardVoid(__func__, [&] { Release(point, Kind::kPoint); });
}

GlimmerSize* Size_CJian(int width, int height) {
  return Guard(__func__, static_cast<GlimmerSize*>(nullptr),
               [&] { return New(Kind::kSize, GlimmerSize{width, height}); });
}

void Size_XHui(GlimmerSize* size) {
  GuardVoid(__func__, [&] { Release(size, Kind::kSize); });
}

GlimmerScalar* Scalar_CJian(double v0, double v1, double v2, double v3) {
  return Guard(__func__, static_cast<GlimmerScalar*>(nullptr),
               [&] { return New(Kind::kScalar, GlimmerScalar{{v0, v1, v2, v3}}); });
}

GlimmerScalar* Scalar_CJian1(double v0) {
  return Guard(__func__, static_cast<GlimmerScalar*>(nullptr),
               [&] { return New(Kind::kScalar, GlimmerScalar{{v0, 0, 0, 0}}); });
}

void Scalar_XHui(GlimmerScalar* scalar) {
  GuardVoid(__func__, [&] { Release(scalar, Kind::kScalar); });
}

GlimmerRotatedRect* RRect_CJian(double center_x, double center_y, double width, double height, double angle) {
  return Guard(__func__, static_cast<GlimmerRotatedRect*>(nullptr), [&] {
    return New(Kind::kRotatedRect, GlimmerRotatedRect{ToFloat(center_x), ToFloat(center_y), ToFloat(width),
                                                      ToFloat(height), ToFloat(angle)});
  });
}

void RRect_points(const GlimmerRotatedRect* box, GlimmerPoint2f* points) {
  GuardVoid(__func__, [&] {
    const GlimmerRotatedRect& b = Own(box, Kind::kRotatedRect);
    cv::Point2f corners[4];
    cv::RotatedRect({b.center_x, b.center_y}, {b.width, b.height}, b.angle).points(corners);
    GlimmerPoint2f* out = &Out(points, "four float points");
    for (int i = 0; i < 4; ++i) out[i] = {corners[i].x, corners[i].y};
  });
}

void RRect_XHui(GlimmerRotatedRect* box) {
  GuardVoid(__func__, [&] { Release(box, Kind::kRotatedRect); });
}

GlimmerRotatedRect* CvBox2D_CJian(void) {
  return Guard(__func__, static_cast<GlimmerRotatedRect*>(nullptr),
               [&] { return New(Kind::kRotatedRect, GlimmerRotatedRect{}); });
}

void CvBox2D_XHui(GlimmerRotatedRect* box) {
  GuardVoid(__func__, [&] { Release(box, Kind::kRotatedRect); });
}

void CvBox2D_center_xy(GlimmerRotatedRect* box, double x, double y) {
  GuardVoid(__func__, [&] {
    GlimmerRotatedRect& b = Own(box, Kind::kRotatedRect);
    b.center_x = ToFloat(x);
    b.center_y = ToFloat(y);
  });
}

void CvBox2D_size_width(GlimmerRotatedRect* box, double width) {
  GuardVoid(__func__, [&] { Own(box, Kind::kRotatedRect).width = ToFloat(width); });
}

void CvBox2D_size_height(GlimmerRotatedRect* box, double height) {
  GuardVoid(__func__, [&] { Own(box, Kind::kRotatedRect).height = ToFloat(height); });
}

void CvBox2D_angle(GlimmerRotatedRect* box, double angle) {
  GuardVoid(__func__, [&] { Own(box, Kind::kRotatedRect).angle = ToFloat(angle); });
}

void CvBox2D_GetCenter_x(const GlimmerRotatedRect* box, double* value) {
  GuardVoid(__func__, [&] { Out(value, "value") = Own(box, Kind::kRotatedRect).center_x; });
}

void CvBox2D_GetCenter_y(const GlimmerRotatedRect* box, double* value) {
  GuardVoid(__func__, [&] { Out(value, "value") = Own(box, Kind::kRotatedRect).center_y; });
}

void CvBox2D_GetWidth(const GlimmerRotatedRect* box, double* value) {
  GuardVoid(__func__, [&] { Out(value, "value") = Own(box, Kind::kRotatedRect).width; });
}

void CvBox2D_GetHeight(const GlimmerRotatedRect* box, double* value) {
  GuardVoid(__func__, [&] { Out(value, "value") = Own(box, Kind::kRotatedRect).height; });
}

void CvBox2D_GetAngle(const GlimmerRotatedRect* box, double* value) {
  GuardVoid(__func__, [&] { Out(value, "value") = Own(box, Kind::kRotatedRect).angle; });
}

GlimmerFont* CvFont_CJian(void) {
  return Guard(__func__, static_cast<GlimmerFont*>(nullptr), [&] { return New(Kind::kFont, GlimmerFont{}); });
}

void CvFont_XHui(GlimmerFont* font) {
  GuardVoid(__func__, [&] { Release(font, Kind::kFont); });
}

GlimmerVec3b* Vec3b_CJian(int blue, int green, int red) {
  return Guard(__func__, static_cast<GlimmerVec3b*>(nullptr), [&] {
    return New(Kind::kVec3b, GlimmerVec3b{cv::saturate_cast<uchar>(blue), cv::saturate_cast<uchar>(green),
                                          cv::saturate_cast<uchar>(red)});
  });
}

int Vec3b_Qzhi(const GlimmerVec3b* colour, int index) {
  return Guard(__func__, 0, [&] {
    const GlimmerVec3b& c = Own(colour, Kind::kVec3b);
    const unsigned char channels[3] = {c.b, c.g, c.r};
    return static_cast<int>(channels[Index(index, 3)]);
  });
}

void Vec3b_XHui(GlimmerVec3b* colour) {
  GuardVoid(__func__, [&] { Release(colour, Kind::kVec3b); });
}

}  // extern "C"
