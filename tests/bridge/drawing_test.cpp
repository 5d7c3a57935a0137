// Drawing onto matrices, against OpenCV; text in the installed fonts.

#include <opencv2/imgproc.hpp>

#include "glimmer_fixture.h"

namespace glimmer_test {
namespace {

using Drawing = Glimmer;

TEST_F(Drawing, ShapesAndTextAsOpenCvDraws) {
  GlimmerPoint a{5, 6}, b{70, 40}, centre{40, 25};
  GlimmerRect rect{10, 12, 30, 20};
  GlimmerSize axes{20, 10};
  GlimmerScalar colour{{30, 140, 250, 0}};
  GlimmerRotatedRect box{40, 25, 30, 12, 25};
  struct Case {
    const char* name;
    std::function<void(MatHandle)> through_export;
    std::function<void(cv::Mat&)> direct;
  } cases[] = {
      {"OCV_rectangle", [&](MatHandle m) { CALL(OCV_rectangle, m, &a, &b, &colour, 2, cv::LINE_AA, 0); },
       [](cv::Mat& m) { cv::rectangle(m, cv::Point(5, 6), cv::Point(70, 40), cv::Scalar(30, 140, 250), 2, cv::LINE_AA); }},
      {"OCV_rectangle1", [&](MatHandle m) { CALL(OCV_rectangle1, m, &rect, &colour, -1, 8, 0); },
       [](cv::Mat& m) { cv::rectangle(m, cv::Rect(10, 12, 30, 20), cv::Scalar(30, 140, 250), -1); }},
      {"OCV_rectangle5", [&](MatHandle m) { CALL(OCV_rectangle5, m, 3, 4, 20, 10, 1, 2, 3, 3); },
       [](cv::Mat& m) { cv::rectangle(m, cv::Rect(3, 4, 20, 10), cv::Scalar(1, 2, 3), 3); }},
      {"OCV_line", [&](MatHandle m) { CALL(OCV_line, m, &a, &b, &colour, 4, cv::LINE_4, 0); },
       [](cv::Mat& m) { cv::line(m, {5, 6}, {70, 40}, cv::Scalar(30, 140, 250), 4, cv::LINE_4); }},
      {"OCV_line (shift)", [&](MatHandle m) { CALL(OCV_line, m, &a, &b, &colour, 1, cv::LINE_8, 1); },
       [](cv::Mat& m) { cv::line(m, {5, 6}, {70, 40}, cv::Scalar(30, 140, 250), 1, cv::LINE_8, 1); }},
      {"OCV_Circle", [&](MatHandle m) { CALL(OCV_Circle, m, &centre, 15, &colour, 1, cv::LINE_AA, 0); },
       [](cv::Mat& m) { cv::circle(m, {40, 25}, 15, cv::Scalar(30, 140, 250), 1, cv::LINE_AA); }},
      {"OCV_ellipse", [&](MatHandle m) { CALL(OCV_ellipse, m, &centre, &axes, 30, 0, 270, &colour, 2, 8, 0); },
       [](cv::Mat& m) { cv::ellipse(m, {40, 25}, {20, 10}, 30, 0, 270, cv::Scalar(30, 140, 250), 2); }},
      {"OCV_putText", [&](MatHandle m) { CALL(OCV_putText, m, "Hi 42", &a, cv::FONT_HERSHEY_PLAIN, 1.5, &colour, 1, 8, 1); },
       [](cv::Mat& m) { cv::putText(m, "Hi 42", {5, 6}, cv::FONT_HERSHEY_PLAIN, 1.5, cv::Scalar(30, 140, 250), 1, 8, true); }},
      {"DrawBox", [&](MatHandle m) { CALL(DrawBox, m, &box); },
       [](cv::Mat& m) {
         cv::Point2f corners[4];
         cv::RotatedRect({40, 25}, {30, 12}, 25).points(corners);
         for (int i = 0; i < 4; ++i) {
           cv::line(m, cv::Point(static_cast<int>(corners[i].x), static_cast<int>(corners[i].y)),
                    cv::Point(static_cast<int>(corners[(i + 1) % 4].x), static_cast<int>(corners[(i + 1) % 4].y)),
                    cv::Scalar(255, 0, 0), 2, cv::LINE_8);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatHandle m = CALL(Mat_zeros, 50, 80, 16);
    c.through_export(m);
    cv::Mat expected = cv::Mat::zeros(50, 80, CV_8UC3);
    c.direct(expected);
    EXPECT_TRUE(SameMat(Read(m), expected));
    Free(m);
  }

  int baseline = 0;
  GlimmerSize size{};
  int width = CALL(OCV_getTextSize, "Quillon", cv::FONT_HERSHEY_DUPLEX, 0.8, 2, &baseline, &size);
  int expected_baseline = 0;
  cv::Size expected = cv::getTextSize("Quillon", cv::FONT_HERSHEY_DUPLEX, 0.8, 2, &expected_baseline);
  EXPECT_EQ(width, expected.width);
  EXPECT_EQ(size.height, expected.height);
  EXPECT_EQ(baseline, expected_baseline);
}

TEST_F(Drawing, BoxOntoAnImageHeader) {
  GlimmerSize size{80, 50};
  ImageHeader image = CALL(OCV_cvCreateImage, &size, 8, 3);
  GlimmerRotatedRect box{40, 25, 30, 12, 25};
  CALL(DrawBox1, image, &box);
  MatHandle drawn = CALL(OCV_cvarrToMat, image), expected = CALL(Mat_zeros, 50, 80, 16);
  CALL(DrawBox, expected, &box);
  EXPECT_TRUE(SameMat(Read(drawn), Read(expected)));
  Free(drawn);
  Free(expected);
  CALL(Image_delete, image);
}

// Lit pixels of the colour, and nothing else written.
int CountColour(const cv::Mat& m, const cv::Vec3b& colour) {
  int count = 0;
  for (int y = 0; y < m.rows; ++y) {
    for (int x = 0; x < m.cols; ++x) count += m.at<cv::Vec3b>(y, x) == colour;
  }
  return count;
}

TEST_F(Drawing, ChineseTextInTheInstalledFont) {
  GlimmerPoint origin{4, 4};
  GlimmerScalar colour{{0, 0, 255, 0}};
  MatHandle plain = CALL(Mat_zeros, 60, 200, 16), italic = CALL(Mat_zeros, 60, 200, 16);
  MatHandle underlined = CALL(Mat_zeros, 60, 200, 16), two_lines = CALL(Mat_zeros, 90, 200, 16);
  CALL(WZ_putTextZH, plain, "找图成功", &origin, &colour, 24, "WenQuanYi Micro Hei", 0, 0);
  ASSERT_EQ(LastError().rfind("WZ_putTextZH", 0), std::string::npos) << LastError();
  CALL(WZ_putTextZH, italic, "找图成功", &origin, &colour, 24, "WenQuanYi Micro Hei", 1, 0);
  CALL(WZ_putTextZH, underlined, "找图成功", &origin, &colour, 24, "WenQuanYi Micro Hei", 0, 1);
  CALL(WZ_putTextZH, two_lines, "找图\n成功", &origin, &colour, 24, "WenQuanYi Micro Hei", 0, 0);

  cv::Mat p = Read(plain), i = Read(italic), u = Read(underlined), t = Read(two_lines);
  cv::Vec3b red(0, 0, 255);
  int lit = CountColour(p, red);
  EXPECT_GT(lit, 200);  // four characters of 24 pixels are drawn
  EXPECT_EQ(lit + CountColour(p, {0, 0, 0}), 60 * 200);  // in the colour, nothing else
  EXPECT_FALSE(SameMat(p, i));
  EXPECT_GT(CountColour(u, red), lit);
  // The line break: the second line is below the first, each half as wide.
  std::vector<cv::Point> pixels;
  cv::Mat mask;
  cv::inRange(t, cv::Scalar(0, 0, 255), cv::Scalar(0, 0, 255), mask);
  cv::findNonZero(mask, pixels);
  cv::Rect extent = cv::boundingRect(pixels);
  cv::inRange(p, cv::Scalar(0, 0, 255), cv::Scalar(0, 0, 255), mask);
  cv::findNonZero(mask, pixels);
  cv::Rect one_line = cv::boundingRect(pixels);
  EXPECT_GT(extent.height, one_line.height + 15);
  EXPECT_LT(extent.width, one_line.width * 3 / 4);

  // Pixels past the matrix's edge are left out.
  GlimmerPoint far{190, 50};
  CALL(WZ_putTextZH, plain, "成功", &far, &colour, 24, "", 0, 0);
  for (MatHandle m : {plain, italic, underlined, two_lines}) Free(m);
}

TEST_F(Drawing, HostileCallsGiveEmptyValues) {
  MatHandle m = CALL(Mat_zeros, 20, 20, 16), floats = CALL(Mat_zeros, 20, 20, 21), two = CALL(Mat_zeros, 5, 5, 8);
  MatHandle empty = CALL(Mat_CJian);
  GlimmerPoint p{1, 1};
  GlimmerScalar white{{255, 255, 255, 0}};
  GlimmerSize negative{-3, 4};
  GlimmerRotatedRect huge{3e9f, 0, 10, 10, 0};
  ExpectRefused({
      {"OCV_rectangle", "a null corner", [&] { CALL(OCV_rectangle, m, &p, nullptr, &white, 1, 8, 0); return true; }},
      {"OCV_rectangle1", "a null rectangle", [&] { CALL(OCV_rectangle1, m, nullptr, &white, 1, 8, 0); return true; }},
      {"OCV_rectangle5", "a null matrix", [&] { CALL(OCV_rectangle5, nullptr, 0, 0, 3, 3, 1, 1, 1, 1); return true; }},
      {"OCV_line", "thickness past the limit", [&] { CALL(OCV_line, m, &p, &p, &white, 40000, 8, 0); return true; }},
      {"OCV_line", "shift past 16", [&] { CALL(OCV_line, m, &p, &p, &white, 1, 8, 17); return true; }},
      {"OCV_Circle", "a negative radius", [&] { CALL(OCV_Circle, m, &p, -1, &white, 1, 8, 0); return true; }},
      {"OCV_ellipse", "negative axes", [&] { CALL(OCV_ellipse, m, &p, &negative, 0, 0, 360, &white, 1, 8, 0); return true; }},
      {"OCV_putText", "an unknown font", [&] { CALL(OCV_putText, m, "x", &p, 15, 1, &white, 1, 8, 0); return true; }},
      {"OCV_getTextSize", "an unknown font", [&] { return CALL(OCV_getTextSize, "x", 15, 1, 1, nullptr, nullptr) == 0; }},
      {"WZ_putTextZH", "a float matrix", [&] {
         CALL(WZ_putTextZH, floats, "字", &p, &white, 12, "", 0, 0);
         return LastError().find("dst.data != 0 && (dst.channels() == 1 || dst.channels() == 3)") != std::string::npos;
       }},
      {"WZ_putTextZH", "two channels", [&] { CALL(WZ_putTextZH, two, "字", &p, &white, 12, "", 0, 0); return true; }},
      {"WZ_putTextZH", "an empty matrix", [&] { CALL(WZ_putTextZH, empty, "字", &p, &white, 12, "", 0, 0); return true; }},
      {"WZ_putTextZH", "height 0", [&] { CALL(WZ_putTextZH, m, "字", &p, &white, 0, "", 0, 0); return true; }},
      {"DrawBox", "a null box", [&] { CALL(DrawBox, m, nullptr); return true; }},
      {"DrawBox", "corners past the integers", [&] { CALL(DrawBox, m, &huge); return true; }},
      {"DrawBox1", "a matrix for the image header", [&] { GlimmerRotatedRect b{5, 5, 4, 4, 0}; CALL(DrawBox1, m, &b); return true; }},
  });
  for (MatHandle h : {m, floats, two, empty}) Free(h);
}

}  // namespace
}  // namespace glimmer_test
