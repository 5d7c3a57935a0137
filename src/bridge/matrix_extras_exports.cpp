// Matrix extras: zero matrices, scaled products, matrices from pixel bytes
// and from values.

#include <cstring>

#include "bridge/guard.h"

using namespace glimmer;

namespace {

// A 1 x 3 float matrix of the three bytes of one colour.
cv::Mat ColourRow(const unsigned char* colour) {
  if (!colour) throw std::invalid_argument("null colour");
  CheckRaw(colour, "colour");
  return (cv::Mat_<float>(1, 3) << colour[0], colour[1], colour[2]);
}


}  // namespace

extern "C" {

MatHandle Mat_zeros(int rows, int cols, int type) {
  return GuardNew(__func__, [&] { return NewMat(cv::Mat::zeros(rows, cols, MatType(type))); });
}

MatHandle Mat_zeros1(const GlimmerSize* size, int type) {
  return GuardNew(__func__, [&] { return NewMat(cv::Mat::zeros(SizeArg(size), MatType(type))); });
}

MatHandle Mat_zeros2(int dims, const int* sizes, int type) {
  return GuardNew(__func__, [&] {
    if (dims < 1 || dims > 32) throw std::invalid_argument("a matrix has 1 to 32 dimensions");
    if (!sizes) throw std::invalid_argument("null sizes");
    CheckRaw(sizes, "sizes");
    return NewMat(cv::Mat::zeros(dims, sizes, MatType(type)));
  });
}

void Mat_zeros3(int rows, int cols, int type, MatHandle destination) {
  GuardVoid(__func__, [&] {
    cv::Mat& d = M(destination);
    d = cv::Mat::zeros(rows, cols, MatType(type));
  });
}

void Mat_zeros4(const GlimmerSize* size, int type, MatHandle destination) {
  GuardVoid(__func__, [&] {
    cv::Mat& d = M(destination);
    d = cv::Mat::zeros(SizeArg(size), MatType(type));
  });
}

void Mat_MulDivide(MatHandle first, MatHandle second, int divisor, MatHandle destination) {
  GuardVoid(__func__, [&] {
    if (divisor == 0) throw std::invalid_argument("division by zero");
    const cv::Mat& a = M(first);
    const cv::Mat& b = M(second);
    cv::Mat& d = M(destination);
    d = a.mul(b) / divisor;
  });
}

MatHandle Mat_xszjz(const unsigned char* colour) {
  return GuardNew(__func__, [&] { return NewMat(ColourRow(colour)); });
}

void Mat_xszjz1(const unsigned char* colour, MatHandle destination) {
  GuardVoid(__func__, [&] {
    cv::Mat& d = M(destination);
    d = ColourRow(colour);
  });
}

MatHandle OCV_cshjz(int rows, int cols, int type, const double* values, int count) {
  return GuardNew(__func__, [&] {
    MatType(type);
    if (rows < 0 || cols < 0) throw std::invalid_argument("negative size");
    long long wanted = static_cast<long long>(rows) * cols * CV_MAT_CN(type);
    if (!values || count != wanted) throw std::invalid_argument("the values do not fill the matrix");
    CheckRaw(values, "values");
    cv::Mat doubles(rows, cols, CV_MAKETYPE(CV_64F, CV_MAT_CN(type)), const_cast<double*>(values));
    cv::Mat made;
    doubles.convertTo(made, type);
    return NewMat(made);
  });
}

MatHandle OCV_CSJCJMat(int rows, int cols, int type, const void* data, int step, int length) {
  return GuardNew(__func__, [&] {
    MatType(type);
    if (rows < 0 || cols < 0 || step < 0 || length < 0) throw std::invalid_argument("negative size");
    long long row_bytes = static_cast<long long>(cols) * CV_ELEM_SIZE(type);
    long long stride = step == 0 ? row_bytes : step;
    if (stride < row_bytes) throw std::invalid_argument("rows overlap");
    long long needed = rows == 0 ? 0 : (rows - 1) * stride + row_bytes;
    if (needed > length || (needed > 0 && !data)) throw std::invalid_argument("buffer shorter than the matrix");
    CheckRaw(data, "pixels");
    if (needed == 0) return NewMat(cv::Mat(rows, cols, type));
    // A copy: the matrix does not depend on the caller's buffer afterwards.
    return NewMat(cv::Mat(rows, cols, type, const_cast<void*>(data), static_cast<size_t>(stride)).clone());
  });
}

MatHandle safe_detect(const unsigned char* bytes, int width, int height, int type) {
  return GuardNew(__func__, [&] {
    // Three bytes per pixel are copied: any other type would be written
    // past its elements.
    if (type != CV_8UC3) throw std::invalid_argument("type must be 16 (8-bit, three channels)");
    if (!bytes || width <= 0 || height <= 0) throw std::invalid_argument("no pixels");
    CheckRaw(bytes, "pixels");
    return NewMat(cv::Mat(height, width, CV_8UC3, const_cast<unsigned char*>(bytes)).clone());
  });
}

void OCV_CopyImageByRowPtr(const unsigned char* bytes, int length, int width, int height, int channels, int stride,
                           MatHandle destination) {
  GuardVoid(__func__, [&] {
    cv::Mat& d = M(destination);
    if (width <= 0 || height <= 0 || channels < 1 || channels > 4) throw std::invalid_argument("no pixels");
    long long row_bytes = static_cast<long long>(width) * channels;
    if (stride < row_bytes) throw std::invalid_argument("stride shorter than a row");
    if (!bytes || length < 0 || (height - 1LL) * stride + row_bytes > length) {
      throw std::invalid_argument("buffer shorter than the rows");
    }
    CheckRaw(bytes, "pixels");
    d.create(height, width, CV_8UC(channels));
    for (int row = 0; row < height; ++row) {
      std::memcpy(d.ptr(row), bytes + static_cast<size_t>(row) * static_cast<size_t>(stride), static_cast<size_t>(row_bytes));
    }
  });
}

}  // extern "C"
