// Matrix extras and arrays of matrices, against OpenCV.

#include <opencv2/core.hpp>

#include "glimmer_fixture.h"

namespace glimmer_test {
namespace {

using MatrixExtras = Glimmer;

TEST_F(MatrixExtras, MakeWhatOpenCvMakes) {
  GlimmerSize size{4, 3};
  int sizes[3] = {2, 3, 4};
  unsigned char colour[3] = {10, 20, 250};
  double values[6] = {1.5, -2, 3, 4, 300, 6};
  unsigned char packed[2 * 3 * 3];
  for (int i = 0; i < 18; ++i) packed[i] = static_cast<unsigned char>(i * 7);
  unsigned char strided[2 * 8] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};

  struct Case {
    const char* name;
    std::function<MatHandle()> made;
    cv::Mat expected;
  } cases[] = {
      {"Mat_zeros", [&] { return CALL(Mat_zeros, 3, 4, 16); }, cv::Mat::zeros(3, 4, CV_8UC3)},
      {"Mat_zeros1", [&] { return CALL(Mat_zeros1, &size, 5); }, cv::Mat::zeros(3, 4, CV_32F)},
      {"Mat_zeros3", [&] {
         MatHandle m = CALL(Mat_CJian);
         CALL(Mat_zeros3, 2, 2, 0, m);
         return m;
       }, cv::Mat::zeros(2, 2, CV_8U)},
      {"Mat_zeros4", [&] {
         MatHandle m = CALL(Mat_CJian);
         CALL(Mat_zeros4, &size, 6, m);
         return m;
       }, cv::Mat::zeros(3, 4, CV_64F)},
      {"Mat_xszjz", [&] { return CALL(Mat_xszjz, colour); }, cv::Mat_<float>({1, 3}, {10, 20, 250})},
      {"Mat_xszjz1", [&] {
         MatHandle m = CALL(Mat_CJian);
         CALL(Mat_xszjz1, colour, m);
         return m;
       }, cv::Mat_<float>({1, 3}, {10, 20, 250})},
      {"OCV_cshjz", [&] { return CALL(OCV_cshjz, 2, 3, 0, values, 6); },
       cv::Mat_<uchar>({2, 3}, {2, 0, 3, 4, 255, 6})},
      {"safe_detect", [&] { return CALL(safe_detect, packed, 3, 2, 16); },
       cv::Mat(2, 3, CV_8UC3, packed).clone()},
      {"OCV_CopyImageByRowPtr", [&] {
         MatHandle m = CALL(Mat_CJian);
         CALL(OCV_CopyImageByRowPtr, strided, 16, 2, 2, 3, 8, m);
         return m;
       }, cv::Mat(2, 2, CV_8UC3, strided, 8).clone()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatHandle m = c.made();
    EXPECT_TRUE(SameMat(Read(m), c.expected));
    Free(m);
  }

  MatHandle cube = CALL(Mat_zeros2, 3, sizes, 5);
  EXPECT_EQ(CALL(Mat_empty, cube), 0);
  Free(cube);
}

TEST_F(MatrixExtras, MulDivideIsTheMatrixExpression) {
  cv::Mat a(3, 3, CV_8UC3), b(3, 3, CV_8UC3);
  cv::randu(a, 0, 255);
  cv::randu(b, 0, 255);
  MatHandle ha = Make(a), hb = Make(b), result = CALL(Mat_CJian);
  CALL(Mat_MulDivide, ha, hb, 7, result);
  cv::Mat expected = a.mul(b) / 7;
  EXPECT_TRUE(SameMat(Read(result), expected));
  for (MatHandle m : {ha, hb, result}) Free(m);
}

TEST_F(MatrixExtras, ArraysHoldMatricesAndSplitMerge) {
  cv::Mat colour(4, 5, CV_8UC3);
  cv::randu(colour, 0, 255);
  std::vector<cv::Mat> planes;
  cv::split(colour, planes);

  MatHandle source = Make(colour), merged = CALL(Mat_CJian);
  MatArray array = CALL(OCV_sqtxjzsz, 3);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(CALL(OCV_QCYZZ, array, 0), array);
  EXPECT_EQ(static_cast<char*>(CALL(OCV_QCYZZ, array, 2)) - static_cast<char*>(array), 2 * static_cast<long>(sizeof(cv::Mat)));
  CALL(OCV_split1, source, array);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameMat(Read(CALL(OCV_QCYZZ, array, i)), planes[i]));
  CALL(OCV_merge1, array, 3, merged);
  EXPECT_TRUE(SameMat(Read(merged), colour));
  CALL(Mat_Xhui, CALL(OCV_QCYZZ, array, 1));  // an element alone is not freed
  EXPECT_EQ(CALL(Mat_rows, CALL(OCV_QCYZZ, array, 1)), 4);
  CALL(Mat_Xhui, array);  // the array's handle frees them all
  EXPECT_EQ(CALL(Mat_rows, array), 0);
  Free(source);
  Free(merged);
}

TEST_F(MatrixExtras, HostileCallsGiveEmptyValues) {
  GlimmerSize negative{-1, 3};
  unsigned char bytes[8] = {};
  double values[2] = {1, 2};
  MatHandle a = CALL(Mat_zeros, 2, 2, 0), b = CALL(Mat_zeros, 3, 3, 0), out = CALL(Mat_CJian);
  MatArray array = CALL(OCV_sqtxjzsz, 2);
  GlimmerRect not_a_matrix{};
  auto empty = [&](MatHandle m) {
    bool is_empty = m && CALL(Mat_empty, m) == 1;
    Free(m);
    return is_empty;
  };
  ExpectRefused({
      {"Mat_zeros", "negative rows", [&] { return empty(CALL(Mat_zeros, -1, 2, 0)); }},
      {"Mat_zeros1", "negative size", [&] { return empty(CALL(Mat_zeros1, &negative, 0)); }},
      {"Mat_zeros1", "null size", [&] { return empty(CALL(Mat_zeros1, nullptr, 0)); }},
      {"Mat_zeros2", "no sizes", [&] { return empty(CALL(Mat_zeros2, 2, nullptr, 0)); }},
      {"Mat_zeros2", "too many dimensions", [&] { return empty(CALL(Mat_zeros2, 99, reinterpret_cast<int*>(bytes), 0)); }},
      {"Mat_zeros3", "a rectangle for a matrix", [&] {
         CALL(Mat_zeros3, 2, 2, 0, &not_a_matrix);
         return not_a_matrix.x == 0;
       }},
      {"Mat_MulDivide", "divisor 0", [&] {
         CALL(Mat_MulDivide, a, a, 0, out);
         return CALL(Mat_empty, out) == 1;
       }},
      {"Mat_MulDivide", "sizes differ", [&] {
         CALL(Mat_MulDivide, a, b, 2, out);
         return CALL(Mat_empty, out) == 1;
       }},
      {"Mat_xszjz", "null colour", [&] { return empty(CALL(Mat_xszjz, nullptr)); }},
      {"OCV_cshjz", "too few values", [&] { return empty(CALL(OCV_cshjz, 2, 2, 0, values, 2)); }},
      {"OCV_cshjz", "unknown type", [&] { return empty(CALL(OCV_cshjz, 1, 1, 99999, values, 1)); }},
      {"OCV_CSJCJMat", "buffer shorter than the matrix", [&] { return empty(CALL(OCV_CSJCJMat, 3, 3, 0, bytes, 0, 8)); }},
      {"OCV_CSJCJMat", "rows overlapping", [&] { return empty(CALL(OCV_CSJCJMat, 2, 4, 0, bytes, 2, 8)); }},
      {"safe_detect", "a type other than 16", [&] { return empty(CALL(safe_detect, bytes, 1, 1, 0)); }},
      {"OCV_CopyImageByRowPtr", "rows past the buffer", [&] {
         CALL(OCV_CopyImageByRowPtr, bytes, 8, 2, 3, 3, 6, out);
         return CALL(Mat_empty, out) == 1;
       }},
      {"OCV_sqtxjzsz", "no matrices", [&] { return CALL(OCV_sqtxjzsz, 0) == nullptr; }},
      {"OCV_QCYZZ", "index past the end", [&] { return CALL(OCV_QCYZZ, array, 2) == nullptr; }},
      {"OCV_QCYZZ", "a matrix for an array", [&] { return CALL(OCV_QCYZZ, a, 0) == nullptr; }},
      {"OCV_split1", "more channels than the array holds", [&] {
         MatHandle colour = CALL(Mat_zeros, 2, 2, 16);
         CALL(OCV_split1, colour, array);
         Free(colour);
         return CALL(Mat_empty, CALL(OCV_QCYZZ, array, 0)) == 1;
       }},
      {"OCV_merge1", "count past the array", [&] {
         CALL(OCV_merge1, array, 5, out);
         return CALL(Mat_empty, out) == 1;
       }},
      {"Mat_Xhui", "an element of an array", [&] {
         CALL(Mat_Xhui, CALL(OCV_QCYZZ, array, 1));
         return CALL(Mat_empty, CALL(OCV_QCYZZ, array, 1)) == 1;
       }},
  });
  for (MatHandle m : {a, b, out, static_cast<MatHandle>(array)}) Free(m);
}

}  // namespace
}  // namespace glimmer_test
