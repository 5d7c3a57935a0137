#pragma once

// The one guard every export body runs in, and the helpers the families
// share. Only the files of the library include this header.

#include <opencv2/core.hpp>

#include <exception>
#include <stdexcept>

#include "bridge/glimmer.h"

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

// The matrix behind a handle; a null handle is refused.
cv::Mat& M(MatHandle handle);

// A new matrix handle for `m`; the caller frees it with Mat_Xhui.
MatHandle NewMat(cv::Mat m);

// Refuses an address outside the matrix's pixels.
void CheckElement(const cv::Mat& m, int row, long long byte_offset, long long size);

template <typename Value>
const Value& Required(const Value* pointer, const char* what) {
  if (!pointer) throw std::invalid_argument(std::string("null ") + what);
  return *pointer;
}

}  // namespace glimmer
