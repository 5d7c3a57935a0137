// Composite routines: one image file laid over another, the result handed
// to a callback as encoded bytes; and where the library's messages go.

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>

#include "bridge/guard.h"

using namespace glimmer;

namespace {

constexpr const char* kCaption = "信息：";

void WriteToStandardError(const char* text, const char* caption) { std::fprintf(stderr, "%s%s\n", caption, text); }

// Where messages for the user go; standard error until a caller says
// otherwise. A library has no message box of its own.
std::atomic<GlimmerMessageCallback> g_message{WriteToStandardError};

void Tell(const char* text) { g_message.load()(text, kCaption); }

struct Overlay {
  int width, height, x, y;
  GlimmerResultCallback callback;
  const char* extension;
  int param_id, param_value;
  double first_weight, second_weight, constant, x_scale, y_scale, angle;
};

// The second image turned by `angle` degrees about its centre, black where
// its turned corners leave nothing: a mask of 255 turned the same way
// scales every pixel by mask / 255.
cv::Mat Turned(const cv::Mat& image, double angle) {
  cv::Mat rotation = cv::getRotationMatrix2D(cv::Point2f(image.cols / 2.0f, image.rows / 2.0f), angle, 1.0);
  cv::Mat turned, mask(image.size(), CV_8UC1, cv::Scalar(255));
  cv::warpAffine(image, turned, rotation, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
  cv::warpAffine(mask, mask, rotation, image.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
  cv::Mat mask3, product;
  cv::cvtColor(mask, mask3, cv::COLOR_GRAY2BGR);
  cv::multiply(turned, mask3, product, 1.0 / 255.0);
  return product;
}

// Returns 0 when a file does not load (after telling the user when
// `talk`), 1 when the overlay was made and handed on.
int LayOver(const char* first_file, const char* second_file, const Overlay& o, bool talk) {
  cv::Mat first = cv::imread(Text(first_file), cv::IMREAD_COLOR);
  if (first.empty()) {
    if (talk) Tell("载入图像1错误");
    throw std::runtime_error("the first image could not be read");
  }
  cv::Mat second = cv::imread(Text(second_file), cv::IMREAD_COLOR);
  if (second.empty()) {
    if (talk) Tell("载入图像2错误");
    throw std::runtime_error("the second image could not be read");
  }
  for (double value : {o.first_weight, o.second_weight, o.constant, o.x_scale, o.y_scale, o.angle}) {
    if (!std::isfinite(value)) throw std::invalid_argument("a weight, scale or angle that is not a number");
  }

  // A new size where one is given (0 keeps that side), else the scales (0
  // keeps that side too).
  if (o.width > 0 || o.height > 0) {
    cv::resize(first, first, cv::Size(o.width > 0 ? o.width : first.cols, o.height > 0 ? o.height : first.rows), 0,
               0, cv::INTER_LINEAR);
  } else if (o.x_scale != 0 || o.y_scale != 0) {
    cv::resize(first, first, cv::Size(), o.x_scale != 0 ? o.x_scale : 1.0, o.y_scale != 0 ? o.y_scale : 1.0,
               cv::INTER_LINEAR);
  }

  cv::Mat overlay = o.angle != 0 ? Turned(second, o.angle) : second;
  // The overlay's place on the first image, cut to what lies inside it.
  cv::Rect place = cv::Rect(o.x, o.y, overlay.cols, overlay.rows) & cv::Rect(0, 0, first.cols, first.rows);
  if (!place.empty()) {
    cv::Mat target = first(place);
    cv::Mat part = overlay(place - cv::Point(o.x, o.y));
    cv::addWeighted(target, o.first_weight, part, o.second_weight, o.constant, target);
  }

  if (o.callback) {
    std::vector<uchar> bytes;
    std::vector<int> parameters{o.param_id, o.param_value};
    if (!cv::imencode(Text(o.extension), first, bytes, parameters)) throw std::runtime_error("encoding failed");
    if (bytes.size() > 0x7FFFFFFF) throw std::runtime_error("encoded image too large");
    // Each call hands its bytes to the callback it was given, lent for the
    // length of the callback: overlapping calls cannot mix their results.
    o.callback(static_cast<int>(bytes.size()), bytes.data());
  }
  return 1;
}

}  // namespace

extern "C" {

void Glimmer_SetMessageCallback(GlimmerMessageCallback callback) {
  g_message.store(callback ? callback : WriteToStandardError);
}

int HCtuxiang(const char* first_file, const char* second_file, int width, int height, int x, int y, int unused,
              GlimmerResultCallback callback, const char* extension, int param_id, int param_value,
              double first_weight, double second_weight, double constant, double x_scale, double y_scale) {
  (void)unused;
  return Guard(__func__, 0, [&] {
    Overlay o{width, height, x, y, callback, extension, param_id, param_value, first_weight, second_weight,
              constant, x_scale, y_scale, 0.0};
    return LayOver(first_file, second_file, o, true);
  });
}

int HeChengTuXiang(const char* first_file, const char* second_file, int width, int height, int x, int y, int unused,
                   GlimmerResultCallback callback, const char* extension, int param_id, int param_value,
                   double first_weight, double second_weight, double constant, double x_scale, double y_scale,
                   double angle) {
  (void)unused;
  return Guard(__func__, 0, [&] {
    Overlay o{width, height, x, y, callback, extension, param_id, param_value, first_weight, second_weight,
              constant, x_scale, y_scale, angle};
    return LayOver(first_file, second_file, o, false);
  });
}

}  // extern "C"
