// Image files and encoding: write and encode with one parameter pair, and
// template matching of two files in one call.

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <vector>

#include "bridge/guard.h"

using namespace glimmer;

namespace {

std::vector<int> OneParameter(int id, int value) { return {id, value}; }

std::vector<uchar> Encode(const char* extension, MatHandle m, int param_id, int param_value) {
  const cv::Mat& image = M(m);
  std::vector<uchar> bytes;
  if (!cv::imencode(Text(extension), image, bytes, OneParameter(param_id, param_value))) {
    throw std::runtime_error("the image could not be encoded");
  }
  if (bytes.size() > 0x7FFFFFFF) throw std::runtime_error("encoded image too large");
  return bytes;
}

// The buffer behind OCV_imencode1: one per calling thread, so that calls on
// two threads never free each other's bytes; kept until that thread's next
// call and freed when the thread ends or the library is unloaded.
thread_local std::vector<uchar> t_encoded;

}  // namespace

extern "C" {

int OCV_imwrite(const char* filename, MatHandle m, int param_id, int param_value) {
  return Guard(__func__, 0, [&] {
    return cv::imwrite(Text(filename), M(m), OneParameter(param_id, param_value)) ? 1 : 0;
  });
}

int OCV_imencode(const char* extension, MatHandle m, unsigned char* buffer, int capacity, int* length, int param_id,
                 int param_value) {
  return Guard(__func__, 0, [&] {
    std::vector<uchar> bytes = Encode(extension, m, param_id, param_value);
    // The length needed is reported also when the buffer is too short.
    MaybeOut(buffer, "buffer");
    if (MaybeOut(length, "length")) *length = static_cast<int>(bytes.size());
    if (!buffer || capacity < 0 || bytes.size() > static_cast<size_t>(capacity)) {
      throw std::length_error("buffer shorter than the encoded image");
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    return 1;
  });
}

unsigned char* OCV_imencode1(const char* extension, MatHandle m, int* length, int param_id, int param_value) {
  return Guard(__func__, static_cast<unsigned char*>(nullptr), [&] {
    MaybeOut(length, "length");
    std::vector<uchar> bytes = Encode(extension, m, param_id, param_value);
    t_encoded.swap(bytes);  // the previous bytes go now
    if (MaybeOut(length, "length")) *length = static_cast<int>(t_encoded.size());
    return t_encoded.data();
  });
}

int OCV_TXshibie(const char* image_file, const char* template_file, GlimmerPoint* max_location,
                 GlimmerPoint* min_location, float* min_value, float* max_value, int method) {
  return Guard(__func__, 0, [&] {
    Maybe(max_location, Kind::kPoint, "point");
    Maybe(min_location, Kind::kPoint, "point");
    MaybeOut(min_value, "minimum");
    MaybeOut(max_value, "maximum");
    cv::Mat image = cv::imread(Text(image_file), cv::IMREAD_COLOR);
    cv::Mat templ = cv::imread(Text(template_file), cv::IMREAD_COLOR);
    if (image.empty() || templ.empty()) throw std::invalid_argument("an image file could not be read");
    if (templ.rows > image.rows || templ.cols > image.cols) {
      throw std::invalid_argument("template larger than the image");
    }
    cv::Mat result(image.rows - templ.rows + 1, image.cols - templ.cols + 1, CV_32FC1);
    cv::matchTemplate(image, templ, result, method);
    double low = 0, high = 0;
    cv::Point where_low, where_high;
    cv::minMaxLoc(result, &low, &high, &where_low, &where_high);
    if (max_location) *max_location = {where_high.x, where_high.y};
    if (min_location) *min_location = {where_low.x, where_low.y};
    if (min_value) *min_value = static_cast<float>(low);
    if (max_value) *max_value = static_cast<float>(high);
    return 1;
  });
}

}  // extern "C"
