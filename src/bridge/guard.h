#pragma once

// The one guard every export body runs in, and the helpers the families
// share. Only the files of the library include this header.

#include <opencv2/core.hpp>

#include <exception>
#include <stdexcept>

#include "bridge/glimmer.h"
#include "bridge/handles.h"

namespace glimmer {

// Keeps the reason for the calling thread and writes it to standard error
// the first time it occurs in the process.
void Report(const char* export_name, const char* reason);

// A handle to a new empty matrix (null only when even that cannot be had).
MatHandle EmptyMatOrNull() noexcept;

// Runs `body`; whatever it throws becomes `fallback`.
template <typename Result, typename Body>
Result Guard(const char* export_name, Result fallback, Body&& body) noexcept {
  try {
    return body();
  } catch (const cv::Exception& e) {
    Report(export_name, e.what());
  } catch (const std::exception& e) {
    Report(export_name, e.what());
  } catch (...) {
    Report(export_name, "unknown failure");
  }
  return fallback;
}

// For exports that make a new matrix: what fails gives a handle to an
// empty matrix, made only then.
template <typename Body>
MatHandle GuardNew(const char* export_name, Body&& body) noexcept {
  MatHandle made = Guard(export_name, MatHandle{nullptr}, body);
  return made ? made : EmptyMatOrNull();
}

template <typename Body>
void GuardVoid(const char* export_name, Body&& body) noexcept {
  Guard(export_name, 0, [&] {
    body();
    return 0;
  });
}

// The matrix behind a handle; null and foreign handles are refused.
cv::Mat& M(MatHandle handle);

// A new matrix handle for `m`; the caller frees it with Mat_Xhui.
MatHandle NewMat(cv::Mat m);

// Refuses an address outside the matrix's pixels.
void CheckElement(const cv::Mat& m, int row, long long byte_offset, long long size);

// A value structure given by pointer: the caller's memory or a handle of
// its own kind; null and handles of other kinds are refused.
template <typename Value>
Value& V(Value* pointer, Kind kind, const char* what) {
  CheckValue(pointer, kind, what);
  return *pointer;
}

// A value structure the caller may leave out (null).
template <typename Value>
Value* Maybe(Value* pointer, Kind kind, const char* what) {
  if (pointer) CheckValue(pointer, kind, what);
  return pointer;
}

// Caller memory for a number or bytes: null is refused, and so is the
// address of one of the library's objects.
template <typename Value>
Value& Out(Value* pointer, const char* what) {
  if (!pointer) throw std::invalid_argument(std::string("null ") + what);
  CheckRaw(pointer, what);
  return *pointer;
}

// The same where the caller may leave it out (null).
template <typename Value>
Value* MaybeOut(Value* pointer, const char* what) {
  CheckRaw(pointer, what);
  return pointer;
}

// A text argument: null is the empty text.
inline const char* Text(const char* text) { return text ? text : ""; }

// A matrix type as callers give it (depth + 8 x (channels - 1)), depths 0
// to 6: OpenCV's half floats (depth 7) have no arithmetic, and some of its
// functions crash on them instead of refusing.
int MatType(int type);

// A destination depth: -1 (the source's) or 0 to 6.
int Depth(int depth);

// A number converted to int; NaN and numbers outside int are refused.
int ToInt(double value, const char* what);

// An index into a sequence of `size` elements; anything else is refused.
std::size_t Index(int index, std::size_t size);

// Value structures given by pointer, as OpenCV's types. The `...Or` forms
// take null as the given default.
inline cv::Rect ToRect(const GlimmerRect& r) { return {r.x, r.y, r.width, r.height}; }
inline cv::Rect RectArg(const GlimmerRect* r) { return ToRect(V(r, Kind::kRect, "rectangle")); }
inline cv::Point PointArg(const GlimmerPoint* p) {
  const GlimmerPoint& v = V(p, Kind::kPoint, "point");
  return {v.x, v.y};
}
inline cv::Point PointOr(const GlimmerPoint* p, cv::Point fallback) { return p ? PointArg(p) : fallback; }
inline cv::Size SizeArg(const GlimmerSize* s) {
  const GlimmerSize& v = V(s, Kind::kSize, "size");
  return {v.width, v.height};
}
inline cv::Size SizeOr(const GlimmerSize* s, cv::Size fallback) { return s ? SizeArg(s) : fallback; }
inline cv::Scalar ScalarArg(const GlimmerScalar* s) {
  const GlimmerScalar& v = V(s, Kind::kScalar, "scalar");
  return {v.val[0], v.val[1], v.val[2], v.val[3]};
}
inline cv::Scalar ScalarOr(const GlimmerScalar* s, cv::Scalar fallback) { return s ? ScalarArg(s) : fallback; }
inline cv::RotatedRect BoxArg(const GlimmerRotatedRect* b) {
  const GlimmerRotatedRect& v = V(b, Kind::kRotatedRect, "rotated rectangle");
  return {{v.center_x, v.center_y}, {v.width, v.height}, v.angle};
}
inline GlimmerRect FromRect(const cv::Rect& r) { return {r.x, r.y, r.width, r.height}; }
inline GlimmerRotatedRect FromBox(const cv::RotatedRect& b) {
  return {b.center.x, b.center.y, b.size.width, b.size.height, b.angle};
}

}  // namespace glimmer
