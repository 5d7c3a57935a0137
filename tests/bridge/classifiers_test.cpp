// Cascade classifiers and support-vector machines, against OpenCV.

#include <opencv2/imgproc.hpp>
#include <opencv2/ml.hpp>
#include <opencv2/objdetect.hpp>


#include "glimmer_fixture.h"

namespace glimmer_test {
namespace {

const std::string kFaces = FaceCascade();

class Classifiers : public Glimmer {
 protected:
  // A linear support-vector machine trained on the samples (one a row) and
  // their labels; `data` is its training data, which the caller frees.
  static SvmHandle TrainedLinearSvm(MatHandle samples, MatHandle labels, TrainDataHandle& data) {
    data = CALL(TData_CJian, samples, cv::ml::ROW_SAMPLE, labels);
    SvmHandle svm = CALL(SVM_CJian);
    CALL(SVM_setType, svm, cv::ml::SVM::C_SVC);
    CALL(SVM_setKernel, svm, cv::ml::SVM::LINEAR);
    EXPECT_EQ(CALL(SVM_train, svm, data, 0), 1);
    return svm;
  }
};

TEST_F(Classifiers, CascadeDetectsAsOpenCv) {
  ASSERT_FALSE(kFaces.empty()) << "opencv-data is not installed";
  cv::Mat scene = DrawnFace();
  MatHandle image = Make(scene);

  CascadeHandle cascade = CALL(CaCl_CJian);
  ASSERT_EQ(CALL(CaCl_load, cascade, kFaces.c_str()), 1);
  VectorHandle found = CALL(VeRect_CJian), counts = CALL(Veint_CJian);
  GlimmerSize smallest{24, 24};
  CALL(CaCl_detectMultiScale, cascade, image, found, 1.05, 1, 0, &smallest, nullptr);
  cv::CascadeClassifier direct(kFaces);
  std::vector<cv::Rect> expected;
  direct.detectMultiScale(scene, expected, 1.05, 1, 0, {24, 24});
  ASSERT_FALSE(expected.empty()) << "the drawn face is not found";
  ASSERT_EQ(CALL(VeRect_size, found), static_cast<int>(expected.size()));
  for (int i = 0; i < CALL(VeRect_size, found); ++i) {
    GlimmerRect r{};
    CALL(VeRect_GetRect, found, i, &r);
    EXPECT_EQ(cv::Rect(r.x, r.y, r.width, r.height), expected[static_cast<size_t>(i)]);
  }
  CALL(CaCl_detectMultiScale1, cascade, image, found, counts, 1.05, 1, 0, &smallest, nullptr);
  std::vector<int> expected_counts;
  direct.detectMultiScale(scene, expected, expected_counts, 1.05, 1, 0, {24, 24});
  ASSERT_EQ(CALL(Veint_size, counts), static_cast<int>(expected_counts.size()));
  for (int i = 0; i < CALL(Veint_size, counts); ++i) {
    EXPECT_EQ(CALL(Veint_at1, counts, i), expected_counts[static_cast<size_t>(i)]);
    EXPECT_EQ(*CALL(Veint_at, counts, i), expected_counts[static_cast<size_t>(i)]);
  }
  CALL(Veint_clear, counts);
  EXPECT_EQ(CALL(Veint_size, counts), 0);
  CALL(VeRect_XHui, found);
  CALL(Veint_XHui, counts);
  CALL(CaCl_XHui, cascade);
  Free(image);
}

TEST_F(Classifiers, SupportVectorMachineClassifiesColours) {
  // Reddish colours are class 1, bluish ones class 2; one colour per row.
  cv::Mat samples = (cv::Mat_<float>(6, 3) << 20, 30, 220, 10, 20, 250, 40, 50, 200, 220, 30, 20, 250, 40, 10,
                     200, 60, 30);
  cv::Mat labels = (cv::Mat_<int>(6, 1) << 1, 1, 1, 2, 2, 2);
  MatHandle s = Make(samples), l = Make(labels);
  TrainDataHandle data = nullptr;
  SvmHandle svm = TrainedLinearSvm(s, l, data);

  cv::Ptr<cv::ml::SVM> direct = cv::ml::SVM::create();
  direct->setType(cv::ml::SVM::C_SVC);
  direct->setKernel(cv::ml::SVM::LINEAR);
  direct->train(cv::ml::TrainData::create(samples, cv::ml::ROW_SAMPLE, labels));

  unsigned char reddish[3] = {15, 25, 240}, bluish[3] = {240, 20, 20};
  for (unsigned char* colour : {reddish, bluish}) {
    MatHandle one = CALL(Mat_xszjz, colour);
    cv::Mat row = (cv::Mat_<float>(1, 3) << colour[0], colour[1], colour[2]);
    EXPECT_EQ(CALL(SVM_predict, svm, one, nullptr, 0), static_cast<int>(direct->predict(row)));
    Free(one);
  }
  MatHandle results = CALL(Mat_CJian);
  CALL(SVM_predict, svm, s, results, 0);
  cv::Mat expected;
  direct->predict(samples, expected);
  EXPECT_TRUE(SameMat(Read(results), expected));
  CALL(SVM_XHui, svm);
  CALL(TData_XHui, data);
  for (MatHandle m : {s, l, results}) Free(m);
}

TEST_F(Classifiers, SupportVectorMachineAnswersTheFirstSamplesClass) {
  // Points near (0, 0) are class 0, near (5, 5) class 1.
  cv::Mat points = (cv::Mat_<float>(4, 2) << 0, 0, 1, 1, 5, 5, 6, 6);
  cv::Mat labels = (cv::Mat_<int>(4, 1) << 0, 0, 1, 1);
  MatHandle p = Make(points), l = Make(labels);
  TrainDataHandle data = nullptr;
  SvmHandle svm = TrainedLinearSvm(p, l, data);
  struct {
    cv::Mat samples;
    int first;
  } cases[] = {
      {(cv::Mat_<float>(1, 2) << 5, 5), 1},
      {(cv::Mat_<float>(2, 2) << 5, 5, 0, 0), 1},
      {(cv::Mat_<float>(2, 2) << 0, 0, 5, 5), 0},
      {(cv::Mat_<float>(3, 2) << 6, 6, 0, 0, 1, 1), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.samples.rows);
    MatHandle s = Make(c.samples), results = CALL(Mat_CJian);
    EXPECT_EQ(CALL(SVM_predict, svm, s, nullptr, 0), c.first);
    EXPECT_EQ(CALL(SVM_predict, svm, s, results, 0), c.first);
    ASSERT_EQ(CALL(Mat_rows, results), c.samples.rows);
    EXPECT_EQ(Read(results).at<float>(0), static_cast<float>(c.first));
    Free(s);
    Free(results);
  }
  MatHandle none = CALL(Mat_CJian);
  ExpectRefused({{"SVM_predict", "no samples", [&] { return CALL(SVM_predict, svm, none, nullptr, 0) == 0; }}});
  Free(none);
  CALL(SVM_XHui, svm);
  CALL(TData_XHui, data);
  for (MatHandle m : {p, l}) Free(m);
}

TEST_F(Classifiers, HostileCallsGiveEmptyValues) {
  CascadeHandle empty = CALL(CaCl_CJian);
  SvmHandle svm = CALL(SVM_CJian);
  MatHandle m = CALL(Mat_zeros, 8, 8, 0), floats = CALL(Mat_zeros, 2, 3, 5), labels = CALL(Mat_zeros, 3, 1, 4);
  VectorHandle rects = CALL(VeRect_CJian), ints = CALL(Veint_CJian);
  ExpectRefused({
      {"CaCl_load", "a missing file", [&] { return CALL(CaCl_load, empty, "/nonexistent.xml") == 0; }},
      {"CaCl_load", "a matrix for the classifier", [&] { return CALL(CaCl_load, m, kFaces.c_str()) == 0; }},
      {"CaCl_detectMultiScale", "nothing loaded", [&] { CALL(CaCl_detectMultiScale, empty, m, rects, 1.1, 3, 0, nullptr, nullptr); return CALL(VeRect_size, rects) == 0; }},
      {"CaCl_detectMultiScale", "integers for the rectangles", [&] { CALL(CaCl_detectMultiScale, empty, m, ints, 1.1, 3, 0, nullptr, nullptr); return true; }},
      {"CaCl_detectMultiScale1", "null image", [&] { CALL(CaCl_detectMultiScale1, empty, nullptr, rects, ints, 1.1, 3, 0, nullptr, nullptr); return true; }},
      {"CaCl_XHui", "a machine", [&] { CALL(CaCl_XHui, svm); return true; }},
      {"SVM_train", "null data", [&] { return CALL(SVM_train, svm, nullptr, 0) == 0; }},
      {"SVM_predict", "a machine not trained", [&] { return CALL(SVM_predict, svm, floats, nullptr, 0) == 0; }},
      {"SVM_XHui", "a cascade", [&] { CALL(SVM_XHui, empty); return true; }},
      {"TData_CJian", "responses for another count of samples", [&] { return CALL(TData_CJian, floats, 0, labels) == nullptr; }},
      {"TData_XHui", "a matrix", [&] { CALL(TData_XHui, m); return CALL(Mat_rows, m) == 8; }},
  });
  CALL(CaCl_XHui, empty);
  CALL(SVM_XHui, svm);
  CALL(VeRect_XHui, rects);
  CALL(Veint_XHui, ints);
  for (MatHandle h : {m, floats, labels}) Free(h);
}

}  // namespace
}  // namespace glimmer_test
