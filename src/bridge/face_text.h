#pragma once

// Text in any installed font: the face found by fontconfig, drawn with
// FreeType.

#include <opencv2/core.hpp>

#include <string>

namespace glimmer {

struct FaceTextStyle {
  std::string face;  // a family name as fontconfig knows it; "" for the default
  int height = 0;    // pixels per line of the face's em
  bool italic = false;
  bool underline = false;
};

// Draws UTF-8 `text`, its lines split at line breaks, onto an 8-bit image
// of one or three channels: every pixel the glyphs cover (without
// smoothing) that lies inside the image gets `colour`. `origin` is the top
// left of the first line.
void DrawFaceText(cv::Mat& image, const std::string& text, cv::Point origin, const cv::Scalar& colour,
                  const FaceTextStyle& style);

}  // namespace glimmer
