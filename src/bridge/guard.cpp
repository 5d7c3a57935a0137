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
    if (written.insert(message).second) std::fprintf(stderr, "glimmer: %s\n", message.c_str());
  } catch (...) {
    // Out of memory while reporting: the export still returns its empty value.
  }
}

cv::Mat& M(MatHandle handle) {
  if (!handle) throw std::invalid_argument("null matrix handle");
  return *static_cast<cv::Mat*>(handle);
}

MatHandle NewMat(cv::Mat m) { return new cv::Mat(std::move(m)); }

MatHandle EmptyMatOrNull() noexcept {
  try {
    return new cv::Mat();
  } catch (...) {
    return nullptr;
  }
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

extern "C" GLIMMER_API const char* Glimmer_LastError(void) { return glimmer::t_last_error.c_str(); }
