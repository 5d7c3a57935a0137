#pragma once

// The vectors behind VectorHandle, by element type.

#include <opencv2/core.hpp>

#include <vector>

#include "bridge/guard.h"

namespace glimmer {

template <typename Element>
struct VectorKind;
template <> struct VectorKind<cv::Mat> { static constexpr Kind kind = Kind::kVeMat; };
template <> struct VectorKind<cv::Rect> { static constexpr Kind kind = Kind::kVeRect; };
template <> struct VectorKind<cv::Point> { static constexpr Kind kind = Kind::kVePoint; };
template <> struct VectorKind<cv::Point2f> { static constexpr Kind kind = Kind::kVePoint2f; };
template <> struct VectorKind<int> { static constexpr Kind kind = Kind::kVeint; };
template <> struct VectorKind<float> { static constexpr Kind kind = Kind::kVefloat; };
template <> struct VectorKind<double> { static constexpr Kind kind = Kind::kVedouble; };
template <> struct VectorKind<uchar> { static constexpr Kind kind = Kind::kVeuchar; };
template <> struct VectorKind<cv::Vec3f> { static constexpr Kind kind = Kind::kVec3f; };
template <> struct VectorKind<cv::Vec4i> { static constexpr Kind kind = Kind::kVec4i; };
template <> struct VectorKind<std::vector<cv::Point>> { static constexpr Kind kind = Kind::kVecPo; };

// A vector to read.
template <typename Element>
const std::vector<Element>& Vec(VectorHandle v) {
  return Get<std::vector<Element>>(v, VectorKind<Element>::kind);
}

// A vector to change: the element handles it lent end first.
template <typename Element>
std::vector<Element>& Mutable(VectorHandle v) {
  auto& vector = Get<std::vector<Element>>(v, VectorKind<Element>::kind);
  DropLoans(&vector);
  return vector;
}

// A vector to change, or none when the caller passes null.
template <typename Element>
std::vector<Element>* MutableOr(VectorHandle v) {
  return v ? &Mutable<Element>(v) : nullptr;
}

}  // namespace glimmer
