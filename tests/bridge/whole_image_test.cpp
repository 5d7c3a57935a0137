// Whole-image operations: each export against the same OpenCV call.

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "glimmer_fixture.h"

namespace glimmer_test {
namespace {

class WholeImage : public Glimmer {
 protected:
  void SetUp() override {
    colour_ = Blotches(48, 64, 7, 3);
    cv::circle(colour_, {30, 20}, 10, {250, 240, 230}, -1);
    cv::cvtColor(colour_, grey_, cv::COLOR_BGR2GRAY);
  }
  cv::Mat colour_, grey_;
};

TEST_F(WholeImage, EachExportIsItsOpenCvCall) {
  GlimmerSize half{32, 24}, three{3, 3};
  GlimmerPoint corner{0, 0}, seed{30, 20};
  GlimmerScalar low{{50, 50, 50, 0}}, high{{200, 200, 200, 0}}, red{{0, 0, 255, 0}}, near{{20, 20, 20, 0}};
  cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, {5, 5});
  MatHandle k = Make(kernel);
  cv::Mat mask = cv::Mat::zeros(grey_.size(), CV_8U);
  cv::circle(mask, {10, 10}, 4, 255, -1);
  MatHandle mask_handle = Make(mask);
  cv::Mat dx, dy;
  cv::Sobel(grey_, dx, CV_16S, 1, 0);
  cv::Sobel(grey_, dy, CV_16S, 0, 1);
  MatHandle hdx = Make(dx), hdy = Make(dy);

  struct Case {
    const char* name;
    const cv::Mat& source;
    std::function<void(MatHandle, MatHandle)> through_export;
    std::function<void(const cv::Mat&, cv::Mat&)> direct;
  } cases[] = {
      {"OCV_resize", colour_, [&](MatHandle s, MatHandle d) { CALL(OCV_resize, s, d, &half, 0, 0, cv::INTER_AREA); },
       [](const cv::Mat& s, cv::Mat& d) { cv::resize(s, d, {32, 24}, 0, 0, cv::INTER_AREA); }},
      {"OCV_resize1", colour_, [&](MatHandle s, MatHandle d) { CALL(OCV_resize1, s, d, 100, 70); },
       [](const cv::Mat& s, cv::Mat& d) { cv::resize(s, d, {100, 70}); }},
      {"OCV_addWeighted", colour_, [&](MatHandle s, MatHandle d) { CALL(OCV_addWeighted, s, 0.3, s, 0.5, 7, d, -1); },
       [](const cv::Mat& s, cv::Mat& d) { cv::addWeighted(s, 0.3, s, 0.5, 7, d); }},
      {"OCV_adaptiveThreshold", grey_, [&](MatHandle s, MatHandle d) { CALL(OCV_adaptiveThreshold, s, d, 255, 1, 0, 11, 2); },
       [](const cv::Mat& s, cv::Mat& d) { cv::adaptiveThreshold(s, d, 255, 1, 0, 11, 2); }},
      {"OCV_medianBlur", colour_, [&](MatHandle s, MatHandle d) { CALL(OCV_medianBlur, s, d, 5); },
       [](const cv::Mat& s, cv::Mat& d) { cv::medianBlur(s, d, 5); }},
      {"OCV_blur", colour_, [&](MatHandle s, MatHandle d) { CALL(OCV_blur, s, d, &three, &corner, cv::BORDER_REFLECT); },
       [](const cv::Mat& s, cv::Mat& d) { cv::blur(s, d, {3, 3}, {0, 0}, cv::BORDER_REFLECT); }},
      {"OCV_blur1", colour_, [&](MatHandle s, MatHandle d) { CALL(OCV_blur1, s, d, 5, 3); },
       [](const cv::Mat& s, cv::Mat& d) { cv::blur(s, d, {5, 3}); }},
      {"OCV_equalizeHist", grey_, [&](MatHandle s, MatHandle d) { CALL(OCV_equalizeHist, s, d); },
       [](const cv::Mat& s, cv::Mat& d) { cv::equalizeHist(s, d); }},
      {"OCV_cvtColor", colour_, [&](MatHandle s, MatHandle d) { CALL(OCV_cvtColor, s, d, cv::COLOR_BGR2HSV, 0); },
       [](const cv::Mat& s, cv::Mat& d) { cv::cvtColor(s, d, cv::COLOR_BGR2HSV); }},
      {"OCV_threshold", grey_, [&](MatHandle s, MatHandle d) { CALL(OCV_threshold, s, d, 100, 255, cv::THRESH_BINARY_INV); },
       [](const cv::Mat& s, cv::Mat& d) { cv::threshold(s, d, 100, 255, cv::THRESH_BINARY_INV); }},
      {"OCV_absdiff", colour_, [&](MatHandle s, MatHandle d) {
         MatHandle flipped = Make(colour_.t());
         MatHandle square = CALL(Mat_CJian);
         CALL(OCV_resize1, flipped, square, 64, 48);
         CALL(OCV_absdiff, s, square, d);
         Free(flipped);
         Free(square);
       },
       [](const cv::Mat& s, cv::Mat& d) {
         cv::Mat square;
         cv::resize(cv::Mat(s.t()), square, {64, 48});
         cv::absdiff(s, square, d);
       }},
      {"OCV_inRange", colour_, [&](MatHandle s, MatHandle d) { CALL(OCV_inRange, s, &low, &high, d); },
       [](const cv::Mat& s, cv::Mat& d) { cv::inRange(s, cv::Scalar(50, 50, 50), cv::Scalar(200, 200, 200), d); }},
      {"OCV_inRange1", grey_, [&](MatHandle s, MatHandle d) {
         MatHandle lower = Make(cv::Mat(grey_.size(), CV_8U, cv::Scalar(60)));
         MatHandle upper = Make(cv::Mat(grey_.size(), CV_8U, cv::Scalar(160)));
         CALL(OCV_inRange1, s, lower, upper, d);
         Free(lower);
         Free(upper);
       },
       [](const cv::Mat& s, cv::Mat& d) { cv::inRange(s, 60, 160, d); }},
      {"OCV_morphologyEx", grey_, [&](MatHandle s, MatHandle d) { CALL(OCV_morphologyEx, s, d, cv::MORPH_GRADIENT, k, nullptr, 2, cv::BORDER_CONSTANT); },
       [&](const cv::Mat& s, cv::Mat& d) { cv::morphologyEx(s, d, cv::MORPH_GRADIENT, kernel, {-1, -1}, 2, cv::BORDER_CONSTANT); }},
      {"OCV_erode", colour_, [&](MatHandle s, MatHandle d) { CALL(OCV_erode, s, d, k, nullptr, 1, cv::BORDER_REPLICATE); },
       [&](const cv::Mat& s, cv::Mat& d) { cv::erode(s, d, kernel, {-1, -1}, 1, cv::BORDER_REPLICATE); }},
      {"OCV_dilate", colour_, [&](MatHandle s, MatHandle d) { CALL(OCV_dilate, s, d, k, &corner, 3, cv::BORDER_REPLICATE); },
       [&](const cv::Mat& s, cv::Mat& d) { cv::dilate(s, d, kernel, {0, 0}, 3, cv::BORDER_REPLICATE); }},
      {"OCV_vconcat", colour_, [&](MatHandle s, MatHandle d) { CALL(OCV_vconcat, s, s, d); },
       [](const cv::Mat& s, cv::Mat& d) { cv::vconcat(s, s, d); }},
      {"OCV_Canny", grey_, [&](MatHandle s, MatHandle d) { CALL(OCV_Canny, s, d, 30, 90, 3, 1); },
       [](const cv::Mat& s, cv::Mat& d) { cv::Canny(s, d, 30, 90, 3, true); }},
      {"OCV_Canny1", grey_, [&](MatHandle, MatHandle d) { CALL(OCV_Canny1, hdx, hdy, d, 30, 90, 0); },
       [&](const cv::Mat&, cv::Mat& d) { cv::Canny(dx, dy, d, 30, 90, false); }},
      {"OCV_Scharr", grey_, [&](MatHandle s, MatHandle d) { CALL(OCV_Scharr, s, d, CV_16S, 0, 1, 2, 1, cv::BORDER_DEFAULT); },
       [](const cv::Mat& s, cv::Mat& d) { cv::Scharr(s, d, CV_16S, 0, 1, 2, 1); }},
      {"OCV_Sobel", grey_, [&](MatHandle s, MatHandle d) { CALL(OCV_Sobel, s, d, CV_32F, 1, 1, 5, 1, 0, cv::BORDER_DEFAULT); },
       [](const cv::Mat& s, cv::Mat& d) { cv::Sobel(s, d, CV_32F, 1, 1, 5); }},
      {"OCV_laplacian", grey_, [&](MatHandle s, MatHandle d) { CALL(OCV_laplacian, s, d, CV_16S, 3, 1, 0, cv::BORDER_DEFAULT); },
       [](const cv::Mat& s, cv::Mat& d) { cv::Laplacian(s, d, CV_16S, 3); }},
      {"OCV_inpaint", colour_, [&](MatHandle s, MatHandle d) { CALL(OCV_inpaint, s, mask_handle, d, 3, cv::INPAINT_TELEA); },
       [&](const cv::Mat& s, cv::Mat& d) { cv::inpaint(s, mask, d, 3, cv::INPAINT_TELEA); }},
      {"OCV_floodFill", colour_, [&](MatHandle s, MatHandle d) {
         CALL(Mat_copyTo, s, d);
         EXPECT_GT(CALL(OCV_floodFill, d, &seed, &red), 0);
       },
       [](const cv::Mat& s, cv::Mat& d) {
         s.copyTo(d);
         cv::floodFill(d, cv::Point(30, 20), cv::Scalar(0, 0, 255));
       }},
      {"OCV_floodFill1", colour_, [&](MatHandle s, MatHandle d) {
         CALL(Mat_copyTo, s, d);
         GlimmerRect filled{};
         CALL(OCV_floodFill1, d, &seed, &red, &filled, &near, &near, 8 | cv::FLOODFILL_FIXED_RANGE);
         EXPECT_GT(filled.width, 0);
       },
       [](const cv::Mat& s, cv::Mat& d) {
         s.copyTo(d);
         cv::floodFill(d, cv::Point(30, 20), cv::Scalar(0, 0, 255), nullptr, cv::Scalar::all(20), cv::Scalar::all(20),
                       8 | cv::FLOODFILL_FIXED_RANGE);
       }},
      {"OCV_floodFill3 (mask)", grey_, [&](MatHandle s, MatHandle d) {
         CALL(Mat_copyTo, s, d);
         MatHandle m = CALL(Mat_zeros, grey_.rows + 2, grey_.cols + 2, 0);
         CALL(OCV_floodFill3, d, m, &seed, &red, nullptr, &near, &near, 4);
         Free(m);
       },
       [](const cv::Mat& s, cv::Mat& d) {
         s.copyTo(d);
         cv::Mat m = cv::Mat::zeros(s.rows + 2, s.cols + 2, CV_8U);
         cv::floodFill(d, m, cv::Point(30, 20), cv::Scalar(0, 0, 255), nullptr, cv::Scalar::all(20), cv::Scalar::all(20), 4);
       }},
      {"OCV_floodFill4", colour_, [&](MatHandle s, MatHandle d) {
         CALL(Mat_copyTo, s, d);
         CALL(OCV_floodFill4, d, 30, 20, 9, 8, 7);
       },
       [](const cv::Mat& s, cv::Mat& d) {
         s.copyTo(d);
         cv::floodFill(d, cv::Point(30, 20), cv::Scalar(9, 8, 7));
       }},
      {"OCV_XuanZhuanTX", colour_, [&](MatHandle s, MatHandle d) {
         CALL(Mat_copyTo, s, d);
         CALL(OCV_XuanZhuanTX, d, 30, cv::BORDER_CONSTANT);
       },
       [](const cv::Mat& s, cv::Mat& d) {
         cv::Point2f centre(s.cols / 2, s.rows / 2);
         cv::Mat r = cv::getRotationMatrix2D(centre, 30, 1);
         cv::Rect box = cv::RotatedRect(centre, s.size(), 30).boundingRect();
         r.at<double>(0, 2) += box.width / 2.0 - centre.x;
         r.at<double>(1, 2) += box.height / 2.0 - centre.y;
         cv::warpAffine(s, d, r, box.size());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatHandle source = Make(c.source), destination = CALL(Mat_CJian);
    c.through_export(source, destination);
    cv::Mat expected;
    c.direct(c.source, expected);
    EXPECT_TRUE(SameMat(Read(destination), expected));
    EXPECT_TRUE(SameMat(Read(source), c.source));  // the source stays as it was
    Free(source);
    Free(destination);
  }
  for (MatHandle m : {k, mask_handle, hdx, hdy}) Free(m);
}

TEST_F(WholeImage, SplitMergeSwapAndNewMatrices) {
  MatHandle source = Make(colour_), merged = CALL(Mat_CJian);
  VectorHandle planes = CALL(VeMat_CJian);
  CALL(OCV_split, source, planes);
  ASSERT_EQ(CALL(VeMat_size, planes), 3);
  std::vector<cv::Mat> expected;
  cv::split(colour_, expected);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameMat(Read(CALL(VeMat_at, planes, i)), expected[i]));
  CALL(OCV_merge, planes, merged);
  EXPECT_TRUE(SameMat(Read(merged), colour_));

  MatHandle half = CALL(OCV_resize2, source, 0.5, 0.25, cv::INTER_NEAREST);
  cv::Mat direct;
  cv::resize(colour_, direct, {}, 0.5, 0.25, cv::INTER_NEAREST);
  EXPECT_TRUE(SameMat(Read(half), direct));

  GlimmerSize five{5, 3};
  GlimmerPoint anchor{1, 1};
  MatHandle element = CALL(OCV_getStructuringElement, cv::MORPH_CROSS, &five, &anchor);
  EXPECT_TRUE(SameMat(Read(element), cv::getStructuringElement(cv::MORPH_CROSS, {5, 3}, {1, 1})));

  CALL(OCV_swap_Mat, half, element);
  EXPECT_EQ(CALL(Mat_rows, half), 3);
  EXPECT_EQ(CALL(Mat_rows, element), 12);
  GlimmerPoint2f a{1, 2}, b{3, 4};
  CALL(OCV_swap_Point2f, &a, &b);
  EXPECT_EQ(a.x, 3);
  EXPECT_EQ(b.y, 2);
  MatHandle grey = Make(grey_);
  EXPECT_EQ(CALL(OCV_threshold, grey, merged, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU),
            static_cast<int>(cv::threshold(grey_, direct, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU)));
  for (MatHandle m : {source, merged, half, element, grey}) Free(m);
  CALL(VeMat_XHui, planes);
}

TEST_F(WholeImage, HostileCallsGiveEmptyValues) {
  MatHandle colour = Make(colour_), grey = Make(grey_), empty = CALL(Mat_CJian), out = CALL(Mat_CJian);
  GlimmerSize zero{0, 0}, even{4, 4};
  GlimmerPoint outside{500, 500}, bad_anchor{9, 9};
  GlimmerScalar red{{0, 0, 255, 0}};
  VectorHandle rects = CALL(VeRect_CJian);
  MatArray two = CALL(OCV_sqtxjzsz, 2);
  // Whether `out` came back empty; it is emptied again for the next case.
  auto out_empty = [&] {
    bool is_empty = CALL(Mat_empty, out) == 1;
    CALL(Mat_fuzhi, out, empty);
    return is_empty;
  };
  ExpectRefused({
      {"OCV_resize", "an empty source", [&] { CALL(OCV_resize, empty, out, &even, 0, 0, 1); return out_empty(); }},
      {"OCV_resize", "no size and no scale", [&] { CALL(OCV_resize, colour, out, &zero, 0, 0, 1); return out_empty(); }},
      {"OCV_resize1", "negative size", [&] { CALL(OCV_resize1, colour, out, -3, 5); return out_empty(); }},
      {"OCV_resize2", "a scale that is not a number", [&] {
         MatHandle m = CALL(OCV_resize2, colour, std::nan(""), 1, 1);
         bool e = CALL(Mat_empty, m) == 1;
         Free(m);
         return e;
       }},
      {"OCV_addWeighted", "sizes differ", [&] { CALL(OCV_addWeighted, colour, 1, grey, 1, 0, out, -1); return out_empty(); }},
      {"OCV_adaptiveThreshold", "an even block", [&] { CALL(OCV_adaptiveThreshold, grey, out, 255, 0, 0, 4, 0); return out_empty(); }},
      {"OCV_medianBlur", "an even size", [&] { CALL(OCV_medianBlur, colour, out, 4); return out_empty(); }},
      {"OCV_blur", "an anchor outside the kernel", [&] { CALL(OCV_blur, colour, out, &even, &bad_anchor, 4); return out_empty(); }},
      {"OCV_split", "a vector of rectangles", [&] { CALL(OCV_split, colour, rects); return CALL(VeRect_size, rects) == 0; }},
      {"OCV_split1", "an array too short", [&] { CALL(OCV_split1, colour, two); return CALL(Mat_empty, CALL(OCV_QCYZZ, two, 0)) == 1; }},
      {"OCV_merge", "a null vector", [&] { CALL(OCV_merge, nullptr, out); return out_empty(); }},
      {"OCV_equalizeHist", "three channels", [&] { CALL(OCV_equalizeHist, colour, out); return out_empty(); }},
      {"OCV_cvtColor", "an unknown code", [&] { CALL(OCV_cvtColor, colour, out, 9999, 0); return out_empty(); }},
      {"OCV_cvtColor", "grey for a colour code", [&] { CALL(OCV_cvtColor, grey, out, cv::COLOR_BGR2HSV, 0); return out_empty(); }},
      {"OCV_threshold", "Otsu on three channels", [&] { return CALL(OCV_threshold, colour, out, 0, 255, cv::THRESH_OTSU) == 0 && out_empty(); }},
      {"OCV_absdiff", "sizes differ", [&] { CALL(OCV_absdiff, colour, grey, out); return out_empty(); }},
      {"OCV_inRange", "a null bound", [&] { CALL(OCV_inRange, colour, nullptr, &red, out); return out_empty(); }},
      {"OCV_inRange1", "bounds of another size", [&] { CALL(OCV_inRange1, grey, colour, colour, out); return out_empty(); }},
      {"OCV_getStructuringElement", "an unknown shape", [&] {
         MatHandle m = CALL(OCV_getStructuringElement, 17, &even, nullptr);
         bool e = CALL(Mat_empty, m) == 1;
         Free(m);
         return e;
       }},
      {"OCV_morphologyEx", "an unknown operation", [&] { CALL(OCV_morphologyEx, grey, out, 99, grey, nullptr, 1, 0); return out_empty(); }},
      {"OCV_erode", "a null kernel", [&] { CALL(OCV_erode, grey, out, nullptr, nullptr, 1, 0); return out_empty(); }},
      {"OCV_dilate", "an empty source", [&] { CALL(OCV_dilate, empty, out, grey, nullptr, 1, 0); return out_empty(); }},
      {"OCV_vconcat", "widths differ", [&] { MatHandle t = CALL(Mat_zeros, 2, 3, 16); CALL(OCV_vconcat, colour, t, out); Free(t); return out_empty(); }},
      {"OCV_Canny", "an aperture of 4", [&] { CALL(OCV_Canny, grey, out, 1, 2, 4, 0); return out_empty(); }},
      {"OCV_Canny1", "derivatives of 8 bits", [&] { CALL(OCV_Canny1, grey, grey, out, 1, 2, 0); return out_empty(); }},
      {"OCV_Scharr", "both derivatives", [&] { CALL(OCV_Scharr, grey, out, -1, 1, 1, 1, 0, 4); return out_empty(); }},
      {"OCV_Sobel", "a size of 4", [&] { CALL(OCV_Sobel, grey, out, -1, 1, 0, 4, 1, 0, 4); return out_empty(); }},
      {"OCV_laplacian", "a size of 40", [&] { CALL(OCV_laplacian, grey, out, -1, 40, 1, 0, 4); return out_empty(); }},
      {"OCV_inpaint", "a mask of another size", [&] { CALL(OCV_inpaint, colour, out, out, 3, 0); return out_empty(); }},
      {"OCV_floodFill", "a seed outside", [&] { return CALL(OCV_floodFill, colour, &outside, &red) == 0; }},
      {"OCV_floodFill1", "connectivity 5", [&] { GlimmerPoint s{1, 1}; return CALL(OCV_floodFill1, colour, &s, &red, nullptr, nullptr, nullptr, 5) == 0; }},
      {"OCV_floodFill2", "a mask of the image's size", [&] { GlimmerPoint s{1, 1}; return CALL(OCV_floodFill2, grey, grey, &s, &red) == 0; }},
      {"OCV_floodFill3", "a null mask", [&] { GlimmerPoint s{1, 1}; return CALL(OCV_floodFill3, grey, nullptr, &s, &red, nullptr, nullptr, nullptr, 4) == 0; }},
      {"OCV_floodFill4", "a seed before the start", [&] { return CALL(OCV_floodFill4, colour, -1, 0, 1, 2, 3) == 0; }},
      {"OCV_swap_Mat", "a rectangle vector for a matrix", [&] { CALL(OCV_swap_Mat, colour, rects); return CALL(Mat_rows, colour) == 48; }},
      {"OCV_swap_Point2f", "a null point", [&] { GlimmerPoint2f p{1, 1}; CALL(OCV_swap_Point2f, &p, nullptr); return p.x == 1; }},
      {"OCV_XuanZhuanTX", "an empty matrix", [&] { CALL(OCV_XuanZhuanTX, empty, 10, 0); return CALL(Mat_empty, empty) == 1; }},
      {"OCV_XuanZhuanTX", "an angle that is not a number", [&] { CALL(OCV_XuanZhuanTX, colour, std::nan(""), 0); return CALL(Mat_rows, colour) == 48; }},
  });
  for (MatHandle m : {colour, grey, empty, out, static_cast<MatHandle>(two)}) Free(m);
  CALL(VeRect_XHui, rects);
}

}  // namespace
}  // namespace glimmer_test
