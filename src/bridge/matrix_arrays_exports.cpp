// Arrays of matrices: n empty matrices made as one block; the handle of
// element i is the block's address plus i matrices. Mat_Xhui of the first
// element's handle (the array's) frees the whole array.

#include "bridge/guard.h"

using namespace glimmer;

namespace {

// Arrays of matrices serve channel splits and merges; a bound keeps a
// wrong count from asking for gigabytes.
constexpr int kMostMatrices = 1 << 16;

}  // namespace

extern "C" {

MatArray OCV_sqtxjzsz(int count) {
  return Guard(__func__, MatArray{nullptr}, [&] {
    if (count < 1 || count > kMostMatrices) throw std::invalid_argument("an array holds 1 to 65536 matrices");
    cv::Mat* array = new cv::Mat[static_cast<size_t>(count)];
    try {
      Adopt(array, Kind::kMatArray, [](void* p) { delete[] static_cast<cv::Mat*>(p); }, static_cast<size_t>(count),
            sizeof(cv::Mat));
    } catch (...) {
      delete[] array;
      throw;
    }
    return static_cast<MatArray>(array);
  });
}

MatHandle OCV_QCYZZ(MatArray array, int index) {
  return Guard(__func__, MatHandle{nullptr}, [&] {
    size_t i = Index(index, Count(array, Kind::kMatArray));
    return static_cast<MatHandle>(static_cast<cv::Mat*>(array) + i);
  });
}

}  // extern "C"
