#include "bridge/guard.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace glimmer {
namespace {

thread_local std::string t_last_error;

}  // namespace

void Report(const char* export_name, const char* reason) {
  std::string message = std::string(export_name) + ": " + reason;
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  try {
    t_last_error = message;
    static std::mutex mutex;
    static std::set<std::string> written;
    std::lock_guard lock(mutex);
    // Each reason once; after a few hundred the rest go unwritten, so a
    // caller that keeps failing in new ways cannot grow this without end.
    if (written.size() < 256 && written.insert(message).second) std::fprintf(stderr, "glimmer: %s\n", message.c_str());
  } catch (...) {
    // Out of memory while reporting: the export still returns its empty value.
  }
}

cv::Mat& M(MatHandle handle) { return Get<cv::Mat>(handle, Kind::kMat); }

MatHandle NewMat(cv::Mat m) { return Make<cv::Mat>(Kind::kMat, std::move(m)); }

MatHandle EmptyMatOrNull() noexcept {
  try {
    return NewMat(cv::Mat());
  } catch (...) {
    return nullptr;
  }
}

int MatType(int type) {
  if (type < 0 || type > 4095 || CV_MAT_DEPTH(type) == CV_16F) throw std::invalid_argument("unknown matrix type");
  return type;
}

int Depth(int depth) {
  if (depth < -1 || depth > CV_64F) throw std::invalid_argument("unknown depth");
  return depth;
}

int ToInt(double value, const char* what) {
  if (!(value >= -2147483648.0 && value < 2147483648.0)) {
    throw std::out_of_range(std::string(what) + " outside the integers");
  }
  return static_cast<int>(value);
}

std::size_t Index(int index, std::size_t size) {
  if (index < 0 || static_cast<std::size_t>(index) >= size) {
    throw std::out_of_range("index " + std::to_string(index) + " outside " + std::to_string(size) + " elements");
  }
  return static_cast<std::size_t>(index);
}

void CheckElement(const cv::Mat& m, int row, long long byte_offset, long long size) {
  // Any address from the first pixel to the last one's end is the
  // matrix's own, also one reached past the end of a row.
  long long at = static_cast<long long>(row) * static_cast<long long>(m.dims > 0 ? m.step[0] : 0) + byte_offset;
  if (m.empty() || m.dims != 2 || row < 0 || row >= m.rows || byte_offset < 0 || size < 0 || at < 0 ||
      at + size > static_cast<long long>(m.dataend - m.data)) {
    throw std::out_of_range("element outside the matrix");
  }
}

}  // namespace glimmer

extern "C" const char* Glimmer_LastError(void) { return glimmer::t_last_error.c_str(); }
