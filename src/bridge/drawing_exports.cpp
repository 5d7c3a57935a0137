// Drawing: shapes and text onto a matrix, and a matrix into an X window.

#include <opencv2/imgproc.hpp>

#include "bridge/face_text.h"
#include "bridge/guard.h"
#include "bridge/images.h"
#include "bridge/x11_drawable.h"

using namespace glimmer;

namespace {

// The outline of a rotated rectangle in blue, 2 pixels wide, its corners
// cut to whole pixels.
void DrawRotated(cv::Mat image, const GlimmerRotatedRect* box) {
  cv::Point2f corners[4];
  BoxArg(box).points(corners);
  cv::Point at[4];
  for (int i = 0; i < 4; ++i) at[i] = {ToInt(corners[i].x, "corner"), ToInt(corners[i].y, "corner")};
  for (int i = 0; i < 4; ++i) cv::line(image, at[i], at[(i + 1) % 4], cv::Scalar(255, 0, 0), 2, cv::LINE_8);
}

// The matrix as drawn into a window: at the target size when one is given.
cv::Mat Resized(const cv::Mat& m, int width, int height) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("target size must be positive");
  cv::Mat sized;
  cv::resize(m, sized, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
  return sized;
}

}  // namespace

extern "C" {

void OCV_rectangle(MatHandle image, const GlimmerPoint* corner1, const GlimmerPoint* corner2,
                   const GlimmerScalar* colour, int thickness, int line_type, int shift) {
  GuardVoid(__func__, [&] {
    cv::rectangle(M(image), PointArg(corner1), PointArg(corner2), ScalarArg(colour), thickness, line_type, shift);
  });
}

void OCV_rectangle1(MatHandle image, const GlimmerRect* rect, const GlimmerScalar* colour, int thickness,
                    int line_type, int shift) {
  GuardVoid(__func__, [&] {
    cv::rectangle(M(image), RectArg(rect), ScalarArg(colour), thickness, line_type, shift);
  });
}

void OCV_rectangle5(MatHandle image, int x, int y, int width, int height, double blue, double green, double red,
                    int thickness) {
  GuardVoid(__func__, [&] {
    cv::rectangle(M(image), cv::Rect(x, y, width, height), cv::Scalar(blue, green, red), thickness);
  });
}

void OCV_line(MatHandle image, const GlimmerPoint* from, const GlimmerPoint* to, const GlimmerScalar* colour,
              int thickness, int line_type, int shift) {
  GuardVoid(__func__, [&] {
    cv::line(M(image), PointArg(from), PointArg(to), ScalarArg(colour), thickness, line_type, shift);
  });
}

void OCV_Circle(MatHandle image, const GlimmerPoint* centre, int radius, const GlimmerScalar* colour, int thickness,
                int line_type, int shift) {
  GuardVoid(__func__, [&] {
    cv::circle(M(image), PointArg(centre), radius, ScalarArg(colour), thickness, line_type, shift);
  });
}

void OCV_ellipse(MatHandle image, const GlimmerPoint* centre, const GlimmerSize* axes, double angle,
                 double start_angle, double end_angle, const GlimmerScalar* colour, int thickness, int line_type,
                 int shift) {
  GuardVoid(__func__, [&] {
    cv::ellipse(M(image), PointArg(centre), SizeArg(axes), angle, start_angle, end_angle, ScalarArg(colour),
                thickness, line_type, shift);
  });
}

void OCV_putText(MatHandle image, const char* text, const GlimmerPoint* origin, int font_face, double font_scale,
                 const GlimmerScalar* colour, int thickness, int line_type, int bottom_left_origin) {
  GuardVoid(__func__, [&] {
    cv::putText(M(image), Text(text), PointArg(origin), font_face, font_scale, ScalarArg(colour), thickness,
                line_type, bottom_left_origin != 0);
  });
}

int OCV_getTextSize(const char* text, int font_face, double font_scale, int thickness, int* baseline,
                    GlimmerSize* size) {
  return Guard(__func__, 0, [&] {
    MaybeOut(baseline, "baseline");
    Maybe(size, Kind::kSize, "size");
    int base = 0;
    cv::Size extent = cv::getTextSize(Text(text), font_face, font_scale, thickness, &base);
    if (baseline) *baseline = base;
    if (size) *size = {extent.width, extent.height};
    return extent.width;
  });
}

void WZ_putTextZH(MatHandle image, const char* text, const GlimmerPoint* origin, const GlimmerScalar* colour,
                  int font_size, const char* face_name, int italic, int underline) {
  GuardVoid(__func__, [&] {
    cv::Mat& m = M(image);
    if (!(m.data != nullptr && m.depth() == CV_8U && (m.channels() == 1 || m.channels() == 3))) {
      cv::error(cv::Error::StsAssert, "dst.data != 0 && (dst.channels() == 1 || dst.channels() == 3)", "putTextZH",
                "putText", 0);
    }
    DrawFaceText(m, Text(text), PointArg(origin), ScalarArg(colour),
                 FaceTextStyle{Text(face_name), font_size, italic != 0, underline != 0});
  });
}

void DrawBox(MatHandle image, const GlimmerRotatedRect* box) {
  GuardVoid(__func__, [&] { DrawRotated(M(image), box); });
}

void DrawBox1(ImageHeader image, const GlimmerRotatedRect* box) {
  GuardVoid(__func__, [&] {
    Ipl(image);
    DrawRotated(ArrayView(image), box);
  });
}

int DrawMat(int window, MatHandle m, int width, int height) {
  return Guard(__func__, 0, [&] {
    cv::Mat sized = Resized(M(m), width, height);
    if (sized.channels() == 2 && sized.depth() == CV_8U) cv::cvtColor(sized, sized, cv::COLOR_BGR5652BGR);
    PutToWindow(static_cast<std::uint32_t>(window), sized);
    return 1;
  });
}

int DrawMat1(int window, MatHandle m) {
  return Guard(__func__, 0, [&] {
    PutToWindow(static_cast<std::uint32_t>(window), M(m));
    return 1;
  });
}

int DrawMat2(int window, MatHandle m, int width, int height) {
  return Guard(__func__, 0, [&] {
    PutToWindow(static_cast<std::uint32_t>(window), Resized(M(m), width, height));
    return 1;
  });
}

}  // extern "C"
