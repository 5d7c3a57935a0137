// The Mat_ family: matrices, their elements and their bytes.

#include <opencv2/imgcodecs.hpp>

#include <cstring>
#include <vector>

#include "bridge/guard.h"

using namespace glimmer;

namespace {

cv::Rect ToRect(const GlimmerRect& r) { return {r.x, r.y, r.width, r.height}; }

// The rectangle two points span.
cv::Rect Spanned(const GlimmerPoint& a, const GlimmerPoint& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
}

// channels x cols x rows bytes from the first pixel, as the byte exports
// count them, but never beyond the pixels the matrix can reach.
size_t ByteCount(const cv::Mat& m) {
  if (m.empty() || !m.data) return 0;
  size_t wanted = static_cast<size_t>(m.channels()) * static_cast<size_t>(m.cols) * static_cast<size_t>(m.rows);
  size_t reachable = static_cast<size_t>(m.datalimit - m.data);
  return std::min(wanted, reachable);
}

int ToLength(size_t count) { return count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(count); }

// The buffer behind MatToByte: one per thread, replaced on every call.
thread_local std::vector<unsigned char> t_bytes;

int DepthOfIplDepth(int depth) {
  switch (depth) {
    case 8: return CV_8U;
    case static_cast<int>(0x80000008): return CV_8S;
    case 16: return CV_16U;
    case static_cast<int>(0x80000010): return CV_16S;
    case static_cast<int>(0x80000020): return CV_32S;
    case 32: return CV_32F;
    case 64: return CV_64F;
    default: throw std::invalid_argument("unknown image depth");
  }
}

}  // namespace

extern "C" {

GLIMMER_API MatHandle Mat_CJian(void) { return EmptyMatOrNull(); }

GLIMMER_API MatHandle Mat_CJian1(int rows, int cols, int type) {
  return GuardNew("Mat_CJian1", [&] { return NewMat(cv::Mat(rows, cols, type)); });
}

GLIMMER_API MatHandle Mat_CJian2(int rows, int cols, int type, const GlimmerScalar* scalar) {
  return GuardNew("Mat_CJian2", [&] {
    const GlimmerScalar& s = Required(scalar, "scalar");
    return NewMat(cv::Mat(rows, cols, type, cv::Scalar(s.val[0], s.val[1], s.val[2], s.val[3])));
  });
}

GLIMMER_API void Mat_Xhui(MatHandle m) { delete static_cast<cv::Mat*>(m); }

GLIMMER_API int Mat_rows(MatHandle m) {
  return Guard("Mat_rows", 0, [&] { return M(m).rows; });
}

GLIMMER_API int Mat_cols(MatHandle m) {
  return Guard("Mat_cols", 0, [&] { return M(m).cols; });
}

GLIMMER_API void Mat_clone(MatHandle source, MatHandle destination) {
  GuardVoid("Mat_clone", [&] { M(destination) = M(source).clone(); });
}

GLIMMER_API MatHandle Mat_clone1(MatHandle source) {
  return GuardNew("Mat_clone1", [&] { return NewMat(M(source).clone()); });
}

GLIMMER_API void Mat_fuzhi(MatHandle destination, MatHandle source) {
  GuardVoid("Mat_fuzhi", [&] { M(destination) = M(source); });
}

GLIMMER_API void Mat_copyTo(MatHandle source, MatHandle destination) {
  GuardVoid("Mat_copyTo", [&] { M(source).copyTo(M(destination)); });
}

GLIMMER_API void Mat_copyTo1(MatHandle source, MatHandle destination, MatHandle mask) {
  GuardVoid("Mat_copyTo1", [&] { M(source).copyTo(M(destination), M(mask)); });
}

GLIMMER_API void Mat_convertTo(MatHandle source, MatHandle destination, int type, double scale, double offset) {
  GuardVoid("Mat_convertTo", [&] { M(source).convertTo(M(destination), type, scale, offset); });
}

GLIMMER_API void Mat_create(MatHandle m, const GlimmerSize* size, int type) {
  GuardVoid("Mat_create", [&] {
    const GlimmerSize& s = Required(size, "size");
    M(m).create(s.height, s.width, type);
  });
}

GLIMMER_API int Mat_empty(MatHandle m) {
  return Guard("Mat_empty", 1, [&] { return M(m).empty() ? 1 : 0; });
}

GLIMMER_API int Mat_size(MatHandle m, GlimmerSize* size) {
  return Guard("Mat_size", 0, [&] {
    const cv::Mat& matrix = M(m);
    if (size) *size = {matrix.cols, matrix.rows};
    return matrix.rows;
  });
}

GLIMMER_API int Mat_type(MatHandle m) {
  return Guard("Mat_type", 0, [&] { return M(m).type() & 4095; });
}

GLIMMER_API int Mat_depth(MatHandle m) {
  return Guard("Mat_depth", 0, [&] { return M(m).type() & 7; });
}

GLIMMER_API int Mat_channels(MatHandle m) {
  return Guard("Mat_channels", 0, [&] { return ((M(m).type() >> 3) & 511) + 1; });
}

GLIMMER_API unsigned char* Mat_data(MatHandle m) {
  return Guard("Mat_data", static_cast<unsigned char*>(nullptr), [&] { return M(m).data; });
}

GLIMMER_API unsigned char* Mat_Qhsdz(MatHandle m, int row) {
  return Guard("Mat_Qhsdz", static_cast<unsigned char*>(nullptr), [&] {
    cv::Mat& matrix = M(m);
    CheckElement(matrix, row, 0, 0);
    return matrix.data + static_cast<size_t>(row) * matrix.step[0];
  });
}

GLIMMER_API int Mat_GetChar(MatHandle m, int row, int index) {
  return Guard("Mat_GetChar", 0, [&] {
    cv::Mat& matrix = M(m);
    CheckElement(matrix, row, index, 1);
    return static_cast<int>(matrix.data[static_cast<size_t>(row) * matrix.step[0] + static_cast<size_t>(index)]);
  });
}

GLIMMER_API int Mat_at1(MatHandle m, int row, int index) { return Mat_GetChar(m, row, index); }

GLIMMER_API int Mat_SetChar(MatHandle m, int row, int index, int value) {
  return Guard("Mat_SetChar", 0, [&] {
    cv::Mat& matrix = M(m);
    CheckElement(matrix, row, index, 1);
    unsigned char byte = static_cast<unsigned char>(value & 0xFF);
    matrix.data[static_cast<size_t>(row) * matrix.step[0] + static_cast<size_t>(index)] = byte;
    return static_cast<int>(byte);
  });
}

GLIMMER_API void Mat_at3(MatHandle m, int row, int column, GlimmerVec3b* value) {
  GuardVoid("Mat_at3", [&] {
    cv::Mat& matrix = M(m);
    CheckElement(matrix, row, 3LL * column, 3);
    const unsigned char* at = matrix.data + static_cast<size_t>(row) * matrix.step[0] + 3 * static_cast<size_t>(column);
    if (!value) throw std::invalid_argument("null colour");
    *value = {at[0], at[1], at[2]};
  });
}

GLIMMER_API void Mat_SetAt3(MatHandle m, int row, int column, const GlimmerVec3b* value) {
  GuardVoid("Mat_SetAt3", [&] {
    cv::Mat& matrix = M(m);
    const GlimmerVec3b& v = Required(value, "colour");
    CheckElement(matrix, row, 3LL * column, 3);
    unsigned char* at = matrix.data + static_cast<size_t>(row) * matrix.step[0] + 3 * static_cast<size_t>(column);
    at[0] = v.b, at[1] = v.g, at[2] = v.r;
  });
}

GLIMMER_API void Mat_at4(MatHandle m, int row, int column, int* value) {
  GuardVoid("Mat_at4", [&] {
    cv::Mat& matrix = M(m);
    CheckElement(matrix, row, 4LL * column, 4);
    if (!value) throw std::invalid_argument("null value");
    std::memcpy(value, matrix.data + static_cast<size_t>(row) * matrix.step[0] + 4 * static_cast<size_t>(column), 4);
  });
}

GLIMMER_API int Mat_at2(MatHandle m, int row, int column, int value) {
  return Guard("Mat_at2", 0, [&] {
    cv::Mat& matrix = M(m);
    CheckElement(matrix, row, 4LL * column, 4);
    std::memcpy(matrix.data + static_cast<size_t>(row) * matrix.step[0] + 4 * static_cast<size_t>(column), &value, 4);
    return value;
  });
}

GLIMMER_API void Mat_setTo(MatHandle m, int value) {
  GuardVoid("Mat_setTo", [&] { M(m).setTo(cv::Scalar::all(value)); });
}

GLIMMER_API void Mat_setTo1(MatHandle m, double first, double second, double third) {
  GuardVoid("Mat_setTo1", [&] { M(m).setTo(cv::Scalar(first, second, third, 0)); });
}

GLIMMER_API void Mat_Scalar_all(MatHandle m, double value) {
  GuardVoid("Mat_Scalar_all", [&] { M(m) = cv::Scalar::all(value); });
}

GLIMMER_API void Mat_Zshuju(MatHandle m, const unsigned char* bytes, int width, int height) {
  GuardVoid("Mat_Zshuju", [&] {
    cv::Mat& matrix = M(m);
    if (!bytes || width <= 0 || height <= 0) throw std::invalid_argument("no pixels");
    matrix.create(height, width, CV_8UC3);
    cv::Mat packed(height, width, CV_8UC3, const_cast<unsigned char*>(bytes));
    packed.copyTo(matrix);
  });
}

GLIMMER_API void Mat_Zshuju2(MatHandle m, unsigned char* bytes, int width, int height, int depth, int channels) {
  GuardVoid("Mat_Zshuju2", [&] {
    cv::Mat& matrix = M(m);
    if (!bytes || width <= 0 || height <= 0 || channels < 1 || channels > 4) throw std::invalid_argument("no pixels");
    int type = CV_MAKETYPE(DepthOfIplDepth(depth), channels);
    // Rows padded to 4 bytes, as an image header lays them out.
    size_t row_bytes = static_cast<size_t>(width) * CV_ELEM_SIZE(type);
    size_t step = (row_bytes + 3) / 4 * 4;
    cv::Mat view(height, width, type, bytes, step);
    cv::flip(view, view, 0);
    matrix = view;  // shares the caller's buffer
  });
}

GLIMMER_API void Mat_jqqy1(MatHandle source, const GlimmerRect* rect, MatHandle destination) {
  GuardVoid("Mat_jqqy1", [&] { M(destination) = M(source)(ToRect(Required(rect, "rectangle"))); });
}

GLIMMER_API void Mat_jqqy2(MatHandle source, const GlimmerPoint* a, const GlimmerPoint* b, MatHandle destination) {
  GuardVoid("Mat_jqqy2", [&] {
    M(destination) = M(source)(Spanned(Required(a, "point"), Required(b, "point")));
  });
}

GLIMMER_API MatHandle Mat_jqqy3(MatHandle source, const GlimmerPoint* a, const GlimmerPoint* b) {
  return GuardNew("Mat_jqqy3", [&] {
    return NewMat(M(source)(Spanned(Required(a, "point"), Required(b, "point"))));
  });
}

GLIMMER_API MatHandle Mat_qjqy(MatHandle source, const GlimmerRect* rect) {
  return GuardNew("Mat_qjqy", [&] { return NewMat(M(source)(ToRect(Required(rect, "rectangle")))); });
}

GLIMMER_API void Mat_fzzdqy(MatHandle source, const GlimmerRect* rect, MatHandle destination) {
  GuardVoid("Mat_fzzdqy", [&] { M(destination) = M(source)(ToRect(Required(rect, "rectangle"))).clone(); });
}

GLIMMER_API void Mat_push_back(MatHandle m, MatHandle other) {
  GuardVoid("Mat_push_back", [&] { M(m).push_back(M(other)); });
}

GLIMMER_API int Mat_imwrite(MatHandle m, const char* filename) {
  return Guard("Mat_imwrite", 0, [&] { return cv::imwrite(filename ? filename : "", M(m)) ? 1 : 0; });
}

GLIMMER_API void Mat_reshape(MatHandle m, int channels, int rows) {
  // The reshaped view is made and dropped: the matrix stays as it is.
  GuardVoid("Mat_reshape", [&] { (void)M(m).reshape(channels, rows); });
}

GLIMMER_API unsigned char* MatToByte(MatHandle m, int* length) {
  return Guard("MatToByte", static_cast<unsigned char*>(nullptr), [&] {
    const cv::Mat& matrix = M(m);
    size_t count = ByteCount(matrix);
    std::vector<unsigned char> bytes(matrix.data, matrix.data + count);
    t_bytes.swap(bytes);  // the previous buffer goes now
    if (length) *length = ToLength(count);
    return t_bytes.data();
  });
}

GLIMMER_API unsigned char* Mat_QCtupian(MatHandle m, unsigned char* buffer, int* length) {
  return Guard("Mat_QCtupian", static_cast<unsigned char*>(nullptr), [&] {
    const cv::Mat& matrix = M(m);
    if (!buffer) throw std::invalid_argument("null buffer");
    size_t count = ByteCount(matrix);
    if (count > 0) std::memcpy(buffer, matrix.data, count);
    if (length) *length = ToLength(count);
    return buffer;
  });
}

}  // extern "C"
