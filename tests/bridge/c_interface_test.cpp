// The C interface of the IplImage era and the image-header fields, against
// OpenCV's C++ calls on the same pixels.

#include <opencv2/core/core_c.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <cmath>

#include "glimmer_fixture.h"
#include "support/temp_folder.h"

namespace glimmer_test {
namespace {

const std::string kFaces = FaceCascade();

class CInterface : public Glimmer {
 protected:
  // The pixels of an image header, copied.
  cv::Mat Pixels(ImageHeader image) {
    int depth = CALL(Image_depth, image), channels = CALL(Image_nChannels, image);
    int type = CV_MAKETYPE(depth == IPL_DEPTH_8U ? CV_8U : depth == IPL_DEPTH_32F ? CV_32F : CV_16U, channels);
    return cv::Mat(CALL(Image_height, image), CALL(Image_width, image), type, CALL(Image_imageData, image),
                   static_cast<size_t>(CALL(Image_widthStep, image)))
        .clone();
  }
};

TEST_F(CInterface, ImagesLoadedCreatedClonedAndFreed) {
  quillon::testing::TempFolder folder;
  std::string file = (folder / "picture.png").string();
  cv::Mat picture(30, 41, CV_8UC3);
  cv::randu(picture, 0, 255);
  cv::imwrite(file, picture);

  ImageHeader loaded = CALL(OCV_cvLoadImage, file.c_str(), 1);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(CALL(Image_width, loaded), 41);
  EXPECT_EQ(CALL(Image_height, loaded), 30);
  EXPECT_EQ(CALL(Image_depth, loaded), IPL_DEPTH_8U);
  EXPECT_EQ(CALL(Image_nChannels, loaded), 3);
  EXPECT_EQ(CALL(Image_widthStep, loaded), 124);  // 123 bytes padded to 4
  EXPECT_EQ(CALL(Image_imageSize, loaded), 124 * 30);
  EXPECT_EQ(CALL(Image_imageDataOrigin, loaded), CALL(Image_imageData, loaded));
  EXPECT_TRUE(SameMat(Pixels(loaded), picture));

  ImageHeader copy = CALL(OCV_cvCloneImage, loaded);
  EXPECT_NE(CALL(Image_imageData, copy), CALL(Image_imageData, loaded));
  EXPECT_TRUE(SameMat(Pixels(copy), picture));

  GlimmerSize size{41, 30};
  ImageHeader grey = CALL(OCV_cvCreateImage, &size, IPL_DEPTH_8U, 1);
  CALL(OCV_cvCvtColor, loaded, grey, cv::COLOR_BGR2GRAY);
  cv::Mat expected;
  cv::cvtColor(picture, expected, cv::COLOR_BGR2GRAY);
  EXPECT_TRUE(SameMat(Pixels(grey), expected));

  CALL(OCV_cvFlip, loaded, copy, 1);
  cv::flip(picture, expected, 1);
  EXPECT_TRUE(SameMat(Pixels(copy), expected));
  CALL(OCV_cvFlip1, copy, 1);
  EXPECT_TRUE(SameMat(Pixels(copy), picture));
  CALL(OCV_cvFlip, copy, nullptr, 0);  // in place
  cv::flip(picture, expected, 0);
  EXPECT_TRUE(SameMat(Pixels(copy), expected));

  GlimmerSize measured{};
  CALL(OCV_cvGetSize, grey, &measured);
  EXPECT_EQ(measured.width, 41);
  MatHandle view = CALL(OCV_cvarrToMat, grey);
  EXPECT_TRUE(SameMat(Read(view), Pixels(grey)));
  Free(view);

  ImageHeader header = CALL(OCV_cvCreateImageHeader, &size, IPL_DEPTH_8U, 3);
  EXPECT_EQ(CALL(Image_imageData, header), nullptr);
  std::vector<unsigned char> mine(static_cast<size_t>(124 * 30), 7);
  CALL(IIma_cvSetData, header, mine.data(), 124);
  EXPECT_EQ(CALL(Image_imageData, header), reinterpret_cast<char*>(mine.data()));
  EXPECT_EQ(Pixels(header).at<cv::Vec3b>(29, 40)[2], 7);

  CALL(OCV_cvReleaseImage, &loaded);
  EXPECT_EQ(loaded, nullptr);
  CALL(OCV_cvReleaseImageHeader, &header);
  CALL(OCV_cvReleaseImageHeader1, grey);
  CALL(Image_delete, copy);
}

TEST_F(CInterface, DrawingFontsAndNumbers) {
  GlimmerSize size{80, 40};
  ImageHeader image = CALL(OCV_cvCreateImage, &size, IPL_DEPTH_8U, 3);
  GlimmerPoint a{2, 3}, b{70, 30}, centre{40, 20};
  GlimmerScalar colour{{10, 200, 30, 0}};
  CALL(OCV_cvLine, image, &a, &b, &colour, 2, 8, 0);
  CALL(OCV_cvCircle, image, &centre, 9, &colour, 1, 16, 0);
  GlimmerFont font{};
  CALL(OCV_cvInitFont, &font, cv::FONT_HERSHEY_SIMPLEX, 0.5, 0.7, 0, 1, 8);
  GlimmerPoint origin{3, 35};
  CALL(OCV_, image, "Ab", &origin, &font, &colour);
  cv::Mat expected = cv::Mat::zeros(40, 80, CV_8UC3);
  cv::line(expected, {2, 3}, {70, 30}, cv::Scalar(10, 200, 30), 2, 8);
  cv::circle(expected, {40, 20}, 9, cv::Scalar(10, 200, 30), 1, 16);
  cv::putText(expected, "Ab", {3, 35}, cv::FONT_HERSHEY_SIMPLEX, 0.6, cv::Scalar(10, 200, 30), 1, 8);
  EXPECT_TRUE(SameMat(Pixels(image), expected));

  GlimmerRotatedRect box{20, 20, 10, 6, 30};
  GlimmerPoint2f corners[4];
  CALL(OCV_cvBoxPoints, &box, corners);
  cv::Point2f direct[4];
  cv::RotatedRect({20, 20}, {10, 6}, 30).points(direct);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(corners[i].x, direct[i].x);

  for (double value : {2.5, 3.5, -2.5, -0.4, 7.9, -7.9}) {
    SCOPED_TRACE(value);
    EXPECT_EQ(CALL(OCV_cvRound, value), cvRound(value));
    EXPECT_EQ(CALL(OCV_cvFloor, value), cvFloor(value));
    EXPECT_EQ(CALL(OCV_cvCeil, value), cvCeil(value));
  }
  CALL(Image_delete, image);
}

TEST_F(CInterface, HaarDetectionIntoAStorage) {
  ASSERT_FALSE(kFaces.empty()) << "opencv-data is not installed";
  cv::Mat scene = DrawnFace();
  ImageHeader image = nullptr;
  MatHandle m = Make(scene);
  image = CALL(OCV_jzztxzz, m);
  CascadeHandle cascade = CALL(OCV_cvLoad, kFaces.c_str(), nullptr, nullptr, nullptr);
  ASSERT_NE(cascade, nullptr);
  MemStorageHandle storage = CALL(OCV_cvCreateMemStorage, 0);
  GlimmerSize smallest{20, 20};
  SeqHandle found = CALL(OCV_cvHaarDetectObjects, image, cascade, storage, 1.05, 1, 0, &smallest, nullptr);
  ASSERT_NE(found, nullptr);
  cv::CascadeClassifier direct(kFaces);
  std::vector<cv::Rect> expected;
  direct.detectMultiScale(scene, expected, 1.05, 1, 0, {20, 20});
  ASSERT_FALSE(expected.empty()) << "the drawn face is not found";
  ASSERT_EQ(CALL(Seq_total, found), static_cast<int>(expected.size()));
  for (int i = 0; i < CALL(Seq_total, found); ++i) {
    GlimmerRect* r = CALL(OCV_cvGetSeqElem, found, i);
    EXPECT_EQ(cv::Rect(r->x, r->y, r->width, r->height), expected[static_cast<size_t>(i)]);
  }
  CALL(OCV_cvClearMemStorage, storage);
  EXPECT_EQ(CALL(Seq_total, found), 0);  // the sequence went with its storage
  CALL(OCV_cvReleaseMemStorage, &storage);
  EXPECT_EQ(storage, nullptr);
  CALL(OCV_DeleteHaar, cascade);
  CALL(Image_delete, image);
  Free(m);
}

TEST_F(CInterface, HostileCallsGiveEmptyValues) {
  GlimmerSize size{8, 8}, negative{-1, 4};
  ImageHeader colour = CALL(OCV_cvCreateImage, &size, IPL_DEPTH_8U, 3);
  ImageHeader header = CALL(OCV_cvCreateImageHeader, &size, IPL_DEPTH_8U, 1);
  GlimmerSize other{9, 8};
  ImageHeader small = CALL(OCV_cvCreateImage, &other, IPL_DEPTH_8U, 1);
  MemStorageHandle storage = CALL(OCV_cvCreateMemStorage, 0);
  CascadeHandle empty_cascade = CALL(CaCl_CJian);
  MatHandle m = CALL(Mat_zeros, 2, 2, 0);
  GlimmerScalar white{{255, 255, 255, 0}};
  GlimmerPoint p{1, 1};
  ExpectRefused({
      {"OCV_cvLoad", "a file that is no cascade", [&] { return CALL(OCV_cvLoad, "/etc/hostname", nullptr, nullptr, nullptr) == nullptr; }},
      {"OCV_cvLoadImage", "a missing file", [&] { return CALL(OCV_cvLoadImage, "/nonexistent.png", 1) == nullptr; }},
      {"OCV_cvCreateImage", "a negative size", [&] { return CALL(OCV_cvCreateImage, &negative, IPL_DEPTH_8U, 1) == nullptr; }},
      {"OCV_cvCreateImage", "an unknown depth", [&] { return CALL(OCV_cvCreateImage, &size, 12, 1) == nullptr; }},
      {"OCV_cvCreateImage", "five channels", [&] { return CALL(OCV_cvCreateImage, &size, IPL_DEPTH_8U, 5) == nullptr; }},
      {"OCV_cvCreateImageHeader", "a null size", [&] { return CALL(OCV_cvCreateImageHeader, nullptr, IPL_DEPTH_8U, 1) == nullptr; }},
      {"OCV_cvReleaseImage", "a null address", [&] { CALL(OCV_cvReleaseImage, nullptr); return true; }},
      {"OCV_cvReleaseImage", "a matrix", [&] { ImageHeader h = m; CALL(OCV_cvReleaseImage, &h); return h == m && CALL(Mat_rows, m) == 2; }},
      {"OCV_cvReleaseImageHeader1", "a storage", [&] { CALL(OCV_cvReleaseImageHeader1, storage); return true; }},
      {"OCV_cvCloneImage", "a storage", [&] { return CALL(OCV_cvCloneImage, storage) == nullptr; }},
      {"OCV_cvCvtColor", "a destination of another size", [&] { CALL(OCV_cvCvtColor, colour, small, cv::COLOR_BGR2GRAY); return true; }},
      {"OCV_cvCvtColor", "a header without pixels", [&] { CALL(OCV_cvCvtColor, colour, header, cv::COLOR_BGR2GRAY); return true; }},
      {"OCV_cvGetSize", "a storage", [&] { GlimmerSize s{-1, -1}; CALL(OCV_cvGetSize, storage, &s); return s.width == -1; }},
      {"OCV_cvFlip", "a destination of another size", [&] { CALL(OCV_cvFlip, colour, small, 0); return true; }},
      {"OCV_cvFlip1", "null", [&] { CALL(OCV_cvFlip1, nullptr, 0); return true; }},
      {"OCV_cvCreateMemStorage", "a negative block", [&] { return CALL(OCV_cvCreateMemStorage, -1) == nullptr; }},
      {"OCV_cvClearMemStorage", "an image", [&] { CALL(OCV_cvClearMemStorage, colour); return CALL(Image_width, colour) == 8; }},
      {"OCV_cvHaarDetectObjects", "an empty cascade", [&] { return CALL(OCV_cvHaarDetectObjects, colour, empty_cascade, storage, 1.1, 3, 0, nullptr, nullptr) == nullptr; }},
      {"OCV_cvHaarDetectObjects", "no storage", [&] { return CALL(OCV_cvHaarDetectObjects, colour, empty_cascade, nullptr, 1.1, 3, 0, nullptr, nullptr) == nullptr; }},
      {"OCV_cvGetSeqElem", "a storage for a sequence", [&] { return CALL(OCV_cvGetSeqElem, storage, 0) == nullptr; }},
      {"Seq_total", "null", [&] { return CALL(Seq_total, nullptr) == 0; }},
      {"OCV_cvLine", "a null colour", [&] { CALL(OCV_cvLine, colour, &p, &p, nullptr, 1, 8, 0); return true; }},
      {"OCV_cvCircle", "a negative radius", [&] { CALL(OCV_cvCircle, colour, &p, -4, &white, 1, 8, 0); return true; }},
      {"OCV_cvBoxPoints", "null corners", [&] { GlimmerRotatedRect b{}; CALL(OCV_cvBoxPoints, &b, nullptr); return true; }},
      {"OCV_cvInitFont", "null", [&] { CALL(OCV_cvInitFont, nullptr, 0, 1, 1, 0, 1, 8); return true; }},
      {"OCV_", "a null font", [&] { CALL(OCV_, colour, "x", &p, nullptr, &white); return true; }},
      {"OCV_cvRound", "not a number", [&] { return CALL(OCV_cvRound, std::nan("")) == 0; }},
      {"OCV_cvFloor", "past the integers", [&] { return CALL(OCV_cvFloor, 1e12) == 0; }},
      {"OCV_cvCeil", "below the integers", [&] { return CALL(OCV_cvCeil, -1e12) == 0; }},
      {"OCV_DeleteHaar", "a matrix", [&] { CALL(OCV_DeleteHaar, m); return CALL(Mat_rows, m) == 2; }},
      {"IIma_cvSetData", "a step shorter than a row", [&] { unsigned char b[64]; CALL(IIma_cvSetData, header, b, 3); return CALL(Image_imageData, header) == nullptr; }},
      {"Image_width", "a matrix", [&] { return CALL(Image_width, m) == 0; }},
      {"Image_imageData", "null", [&] { return CALL(Image_imageData, nullptr) == nullptr; }},
      {"Image_delete", "a matrix", [&] { CALL(Image_delete, m); return CALL(Mat_rows, m) == 2; }},
  });
  CALL(Image_delete, colour);
  CALL(Image_delete, header);
  CALL(Image_delete, small);
  CALL(OCV_cvReleaseMemStorage, &storage);
  CALL(CaCl_XHui, empty_cascade);
  Free(m);
}

}  // namespace
}  // namespace glimmer_test
