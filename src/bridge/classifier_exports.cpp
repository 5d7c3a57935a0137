// Classifiers: cascade detection and support-vector machines.

#include <opencv2/ml.hpp>
#include <opencv2/objdetect.hpp>

#include "bridge/guard.h"
#include "bridge/vectors.h"

using namespace glimmer;

namespace {

using SvmPtr = cv::Ptr<cv::ml::SVM>;
using TrainDataPtr = cv::Ptr<cv::ml::TrainData>;

cv::CascadeClassifier& Cascade(CascadeHandle c) { return Get<cv::CascadeClassifier>(c, Kind::kCascade); }

cv::ml::SVM& Svm(SvmHandle svm) { return *Get<SvmPtr>(svm, Kind::kSvm); }

}  // namespace

extern "C" {

CascadeHandle CaCl_CJian(void) {
  return Guard(__func__, CascadeHandle{nullptr}, [&] { return Make<cv::CascadeClassifier>(Kind::kCascade); });
}

int CaCl_load(CascadeHandle classifier, const char* filename) {
  return Guard(__func__, 0, [&] {
    if (!Cascade(classifier).load(Text(filename))) throw std::runtime_error("not a cascade file");
    return 1;
  });
}

void CaCl_detectMultiScale(CascadeHandle classifier, MatHandle image, VectorHandle objects, double scale_factor,
                           int min_neighbours, int flags, const GlimmerSize* min_size, const GlimmerSize* max_size) {
  GuardVoid(__func__, [&] {
    cv::CascadeClassifier& c = Cascade(classifier);
    const cv::Mat& m = M(image);
    if (c.empty()) throw std::invalid_argument("no cascade loaded");
    c.detectMultiScale(m, Mutable<cv::Rect>(objects), scale_factor, min_neighbours, flags, SizeOr(min_size, {}),
                       SizeOr(max_size, {}));
  });
}

void CaCl_detectMultiScale1(CascadeHandle classifier, MatHandle image, VectorHandle objects, VectorHandle detections,
                            double scale_factor, int min_neighbours, int flags, const GlimmerSize* min_size,
                            const GlimmerSize* max_size) {
  GuardVoid(__func__, [&] {
    cv::CascadeClassifier& c = Cascade(classifier);
    const cv::Mat& m = M(image);
    if (c.empty()) throw std::invalid_argument("no cascade loaded");
    c.detectMultiScale(m, Mutable<cv::Rect>(objects), Mutable<int>(detections), scale_factor, min_neighbours, flags,
                       SizeOr(min_size, {}), SizeOr(max_size, {}));
  });
}

void CaCl_XHui(CascadeHandle classifier) {
  GuardVoid(__func__, [&] { Release(classifier, Kind::kCascade); });
}

SvmHandle SVM_CJian(void) {
  return Guard(__func__, SvmHandle{nullptr}, [&] { return Make<SvmPtr>(Kind::kSvm, cv::ml::SVM::create()); });
}

void SVM_setType(SvmHandle svm, int type) {
  GuardVoid(__func__, [&] { Svm(svm).setType(type); });
}

void SVM_setKernel(SvmHandle svm, int kernel) {
  GuardVoid(__func__, [&] { Svm(svm).setKernel(kernel); });
}

int SVM_train(SvmHandle svm, TrainDataHandle data, int flags) {
  return Guard(__func__, 0, [&] {
    cv::ml::SVM& machine = Svm(svm);
    return machine.train(Get<TrainDataPtr>(data, Kind::kTrainData), flags) ? 1 : 0;
  });
}

int SVM_predict(SvmHandle svm, MatHandle samples, MatHandle results, int flags) {
  return Guard(__func__, 0, [&] {
    cv::ml::SVM& machine = Svm(svm);
    if (!machine.isTrained()) throw std::invalid_argument("the machine is not trained");
    const cv::Mat& s = M(samples);
    if (s.rows == 0) throw std::invalid_argument("no samples");
    // OpenCV's own answer is 0 for more than one sample: the first sample's
    // class is the first of the results.
    cv::Mat own;
    cv::Mat& out = results ? M(results) : own;
    machine.predict(s, out, flags);
    if (out.empty() || out.type() != CV_32F) throw std::runtime_error("no prediction");
    return ToInt(out.at<float>(0), "prediction");
  });
}

void SVM_XHui(SvmHandle svm) {
  GuardVoid(__func__, [&] { Release(svm, Kind::kSvm); });
}

TrainDataHandle TData_CJian(MatHandle samples, int layout, MatHandle responses) {
  return Guard(__func__, TrainDataHandle{nullptr}, [&] {
    return Make<TrainDataPtr>(Kind::kTrainData, cv::ml::TrainData::create(M(samples), layout, M(responses)));
  });
}

void TData_XHui(TrainDataHandle data) {
  GuardVoid(__func__, [&] { Release(data, Kind::kTrainData); });
}

}  // extern "C"
