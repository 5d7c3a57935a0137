// The Mat_ family: matrices, their elements and their bytes.

#include <opencv2/imgcodecs.hpp>

#include <cstring>
#include <vector>

#include "bridge/guard.h"
#include "bridge/images.h"

using namespace glimmer;

namespace {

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

int ByteAt(const cv::Mat& m, int row, int index) {
  CheckElement(m, row, index, 1);
  return static_cast<int>(m.data[static_cast<size_t>(row) * m.step[0] + static_cast<size_t>(index)]);
}

}  // namespace

extern "C" {

MatHandle Mat_CJian(void) { return EmptyMatOrNull(); }

MatHandle Mat_CJian1(int rows, int cols, int type) {
  return GuardNew(__func__, [&] { return NewMat(cv::Mat(rows, cols, MatType(type))); });
}

MatHandle Mat_CJian2(int rows, int cols, int type, const GlimmerScalar* scalar) {
  return GuardNew(__func__, [&] {
    cv::Scalar value = ScalarArg(scalar);
    // Made, then filled: OpenCV's filling constructor loses its pixels when
    // the fill is refused (more than four channels).
    cv::Mat m(rows, cols, MatType(type));
    m = value;
    return NewMat(std::move(m));
  });
}

void Mat_Xhui(MatHandle m) {
  // The handle of an array of matrices frees the whole array.
  GuardVoid(__func__, [&] { Release(m, Kind::kMat); });
}

int Mat_rows(MatHandle m) {
  return Guard(__func__, 0, [&] { return M(m).rows; });
}

int Mat_cols(MatHandle m) {
  return Guard(__func__, 0, [&] { return M(m).cols; });
}

void Mat_clone(MatHandle source, MatHandle destination) {
  GuardVoid(__func__, [&] { M(destination) = M(source).clone(); });
}

MatHandle Mat_clone1(MatHandle source) {
  return GuardNew(__func__, [&] { return NewMat(M(source).clone()); });
}

void Mat_fuzhi(MatHandle destination, MatHandle source) {
  GuardVoid(__func__, [&] { M(destination) = M(source); });
}

void Mat_copyTo(MatHandle source, MatHandle destination) {
  GuardVoid(__func__, [&] { M(source).copyTo(M(destination)); });
}

void Mat_copyTo1(MatHandle source, MatHandle destination, MatHandle mask) {
  GuardVoid(__func__, [&] { M(source).copyTo(M(destination), M(mask)); });
}

void Mat_convertTo(MatHandle source, MatHandle destination, int type, double scale, double offset) {
  GuardVoid(__func__, [&] { M(source).convertTo(M(destination), type < 0 ? -1 : MatType(type), scale, offset); });
}

void Mat_create(MatHandle m, const GlimmerSize* size, int type) {
  GuardVoid(__func__, [&] {
    const GlimmerSize& s = V(size, Kind::kSize, "size");
    M(m).create(s.height, s.width, MatType(type));
  });
}

int Mat_empty(MatHandle m) {
  return Guard(__func__, 1, [&] { return M(m).empty() ? 1 : 0; });
}

int Mat_size(MatHandle m, GlimmerSize* size) {
  return Guard(__func__, 0, [&] {
    const cv::Mat& matrix = M(m);
    if (Maybe(size, Kind::kSize, "size")) *size = {matrix.cols, matrix.rows};
    return matrix.rows;
  });
}

int Mat_type(MatHandle m) {
  return Guard(__func__, 0, [&] { return M(m).type() & 4095; });
}

int Mat_depth(MatHandle m) {
  return Guard(__func__, 0, [&] { return M(m).type() & 7; });
}

int Mat_channels(MatHandle m) {
  return Guard(__func__, 0, [&] { return ((M(m).type() >> 3) & 511) + 1; });
}

unsigned char* Mat_data(MatHandle m) {
  return Guard(__func__, static_cast<unsigned char*>(nullptr), [&] { return M(m).data; });
}

unsigned char* Mat_Qhsdz(MatHandle m, int row) {
  return Guard(__func__, static_cast<unsigned char*>(nullptr), [&] {
    cv::Mat& matrix = M(m);
    CheckElement(matrix, row, 0, 0);
    return matrix.data + static_cast<size_t>(row) * matrix.step[0];
  });
}

int Mat_GetChar(MatHandle m, int row, int index) {
  return Guard(__func__, 0, [&] { return ByteAt(M(m), row, index); });
}

int Mat_at1(MatHandle m, int row, int index) {
  return Guard(__func__, 0, [&] { return ByteAt(M(m), row, index); });
}

int Mat_SetChar(MatHandle m, int row, int index, int value) {
  return Guard(__func__, 0, [&] {
    cv::Mat& matrix = M(m);
    CheckElement(matrix, row, index, 1);
    unsigned char byte = static_cast<unsigned char>(value & 0xFF);
    matrix.data[static_cast<size_t>(row) * matrix.step[0] + static_cast<size_t>(index)] = byte;
    return static_cast<int>(byte);
  });
}

void Mat_at3(MatHandle m, int row, int column, GlimmerVec3b* value) {
  GuardVoid(__func__, [&] {
    cv::Mat& matrix = M(m);
    CheckElement(matrix, row, 3LL * column, 3);
    const unsigned char* at = matrix.data + static_cast<size_t>(row) * matrix.step[0] + 3 * static_cast<size_t>(column);
    V(value, Kind::kVec3b, "colour") = {at[0], at[1], at[2]};
  });
}

void Mat_SetAt3(MatHandle m, int row, int column, const GlimmerVec3b* value) {
  GuardVoid(__func__, [&] {
    cv::Mat& matrix = M(m);
    const GlimmerVec3b& v = V(value, Kind::kVec3b, "colour");
    CheckElement(matrix, row, 3LL * column, 3);
    unsigned char* at = matrix.data + static_cast<size_t>(row) * matrix.step[0] + 3 * static_cast<size_t>(column);
    at[0] = v.b, at[1] = v.g, at[2] = v.r;
  });
}

void Mat_at4(MatHandle m, int row, int column, int* value) {
  GuardVoid(__func__, [&] {
    cv::Mat& matrix = M(m);
    CheckElement(matrix, row, 4LL * column, 4);
    std::memcpy(&Out(value, "value"), matrix.data + static_cast<size_t>(row) * matrix.step[0] + 4 * static_cast<size_t>(column), 4);
  });
}

int Mat_at2(MatHandle m, int row, int column, int value) {
  return Guard(__func__, 0, [&] {
    cv::Mat& matrix = M(m);
    CheckElement(matrix, row, 4LL * column, 4);
    std::memcpy(matrix.data + static_cast<size_t>(row) * matrix.step[0] + 4 * static_cast<size_t>(column), &value, 4);
    return value;
  });
}

void Mat_setTo(MatHandle m, int value) {
  GuardVoid(__func__, [&] { M(m).setTo(cv::Scalar::all(value)); });
}

void Mat_setTo1(MatHandle m, double first, double second, double third) {
  GuardVoid(__func__, [&] { M(m).setTo(cv::Scalar(first, second, third, 0)); });
}

void Mat_Scalar_all(MatHandle m, double value) {
  GuardVoid(__func__, [&] { M(m) = cv::Scalar::all(value); });
}

void Mat_Zshuju(MatHandle m, const unsigned char* bytes, int width, int height) {
  GuardVoid(__func__, [&] {
    cv::Mat& matrix = M(m);
    if (!bytes || width <= 0 || height <= 0) throw std::invalid_argument("no pixels");
    CheckRaw(bytes, "pixels");
    matrix.create(height, width, CV_8UC3);
    cv::Mat packed(height, width, CV_8UC3, const_cast<unsigned char*>(bytes));
    packed.copyTo(matrix);
  });
}

void Mat_Zshuju2(MatHandle m, unsigned char* bytes, int width, int height, int depth, int channels) {
  GuardVoid(__func__, [&] {
    cv::Mat& matrix = M(m);
    if (!bytes || width <= 0 || height <= 0 || channels < 1 || channels > 4) throw std::invalid_argument("no pixels");
    int type = CV_MAKETYPE(CvDepthOfIpl(depth), channels);
    // Rows padded to 4 bytes, as an image header lays them out.
    size_t row_bytes = static_cast<size_t>(width) * CV_ELEM_SIZE(type);
    size_t step = (row_bytes + 3) / 4 * 4;
    cv::Mat view(height, width, type, bytes, step);
    cv::flip(view, view, 0);
    matrix = view;  // shares the caller's buffer
  });
}

void Mat_jqqy1(MatHandle source, const GlimmerRect* rect, MatHandle destination) {
  GuardVoid(__func__, [&] { M(destination) = M(source)(ToRect(V(rect, Kind::kRect, "rectangle"))); });
}

void Mat_jqqy2(MatHandle source, const GlimmerPoint* a, const GlimmerPoint* b, MatHandle destination) {
  GuardVoid(__func__, [&] {
    M(destination) = M(source)(Spanned(V(a, Kind::kPoint, "point"), V(b, Kind::kPoint, "point")));
  });
}

MatHandle Mat_jqqy3(MatHandle source, const GlimmerPoint* a, const GlimmerPoint* b) {
  return GuardNew(__func__, [&] {
    return NewMat(M(source)(Spanned(V(a, Kind::kPoint, "point"), V(b, Kind::kPoint, "point"))));
  });
}

MatHandle Mat_qjqy(MatHandle source, const GlimmerRect* rect) {
  return GuardNew(__func__, [&] { return NewMat(M(source)(ToRect(V(rect, Kind::kRect, "rectangle")))); });
}

void Mat_fzzdqy(MatHandle source, const GlimmerRect* rect, MatHandle destination) {
  GuardVoid(__func__, [&] { M(destination) = M(source)(ToRect(V(rect, Kind::kRect, "rectangle"))).clone(); });
}

void Mat_push_back(MatHandle m, MatHandle other) {
  GuardVoid(__func__, [&] { M(m).push_back(M(other)); });
}

int Mat_imwrite(MatHandle m, const char* filename) {
  return Guard(__func__, 0, [&] { return cv::imwrite(filename ? filename : "", M(m)) ? 1 : 0; });
}

void Mat_reshape(MatHandle m, int channels, int rows) {
  // The reshaped view is made and dropped: the matrix stays as it is.
  GuardVoid(__func__, [&] { (void)M(m).reshape(channels, rows); });
}

unsigned char* MatToByte(MatHandle m, int* length) {
  return Guard(__func__, static_cast<unsigned char*>(nullptr), [&] {
    const cv::Mat& matrix = M(m);
    size_t count = ByteCount(matrix);
    std::vector<unsigned char> bytes(matrix.data, matrix.data + count);
    t_bytes.swap(bytes);  // the previous buffer goes now
    if (MaybeOut(length, "length")) *length = ToLength(count);
    return t_bytes.data();
  });
}

unsigned char* Mat_QCtupian(MatHandle m, unsigned char* buffer, int* length) {
  return Guard(__func__, static_cast<unsigned char*>(nullptr), [&] {
    const cv::Mat& matrix = M(m);
    Out(buffer, "buffer");
    MaybeOut(length, "length");
    size_t count = ByteCount(matrix);
    if (count > 0) std::memcpy(buffer, matrix.data, count);
    if (length) *length = ToLength(count);
    return buffer;
  });
}

}  // extern "C"
