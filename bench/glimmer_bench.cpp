// The cost of calling OpenCV through libglimmer's exports (loaded with
// dlopen, as a program would) against calling OpenCV directly, on a
// 1920 x 1080 matrix, in the same run: resize, cvtColor, threshold and
// matchTemplate. Prints the median time of each and the median ratio of
// the export to the direct call, round by round.
//
//   bench_glimmer [rounds]

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bridge/glimmer.h"

namespace {

double Ms(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void* g_library = nullptr;

template <typename Function>
Function* Export(const char* name) {
  void* address = dlsym(g_library, name);
  if (!address) {
    std::fprintf(stderr, "libglimmer.so has no %s\n", name);
    std::exit(1);
  }
  return reinterpret_cast<Function*>(address);
}

#define EXPORT(name) Export<decltype(name)>(#name)

// Both forms run in turn, each round taking the better of two runs of
// each, so that both see the same state of a machine whose speed wanders.
void Compare(const char* name, int rounds, const std::function<void()>& through_export,
             const std::function<void()>& direct) {
  through_export();
  direct();
  std::vector<double> export_ms, direct_ms, ratios;
  for (int i = 0; i < rounds; ++i) {
    double d = std::min(Ms(direct), Ms(direct));
    double e = std::min(Ms(through_export), Ms(through_export));
    export_ms.push_back(e);
    direct_ms.push_back(d);
    ratios.push_back(e / d);
  }
  std::printf("%-14s  export %8.3f ms   direct %8.3f ms   ratio %.3f\n", name, Median(export_ms), Median(direct_ms),
              Median(ratios));
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
  std::string path = std::string(QUILLON_BENCH_BIN_DIR) + "/libglimmer.so";
  g_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!g_library) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  auto* make = EXPORT(OCV_CSJCJMat);
  auto* destroy = EXPORT(Mat_Xhui);
  auto* empty = EXPORT(Mat_CJian);
  auto* resize = EXPORT(OCV_resize);
  auto* cvt = EXPORT(OCV_cvtColor);
  auto* threshold = EXPORT(OCV_threshold);
  auto* match = EXPORT(OCV_matchTemplate);

  cv::Mat frame(1080, 1920, CV_8UC3);
  cv::randu(frame, 0, 255);
  cv::GaussianBlur(frame, frame, {9, 9}, 3);
  cv::Mat grey;
  cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
  cv::Mat templ = frame(cv::Rect(900, 500, 24, 24)).clone();
  auto handle = [&](const cv::Mat& m) {
    return make(m.rows, m.cols, m.type(), m.data, static_cast<int>(m.step[0]), static_cast<int>(m.total() * m.elemSize()));
  };
  MatHandle h_frame = handle(frame), h_grey = handle(grey), h_templ = handle(templ);
  MatHandle h_small = empty(), h_grey_out = empty(), h_binary = empty(), h_result = empty();
  cv::Mat small, grey_out, binary, result;
  GlimmerSize half{960, 540};

  std::printf("1920 x 1080, %d rounds\n", rounds);
  Compare("resize", rounds, [&] { resize(h_frame, h_small, &half, 0, 0, cv::INTER_LINEAR); },
          [&] { cv::resize(frame, small, {960, 540}, 0, 0, cv::INTER_LINEAR); });
  Compare("cvtColor", rounds, [&] { cvt(h_frame, h_grey_out, cv::COLOR_BGR2GRAY, 0); },
          [&] { cv::cvtColor(frame, grey_out, cv::COLOR_BGR2GRAY); });
  Compare("threshold", rounds, [&] { threshold(h_grey, h_binary, 128, 255, cv::THRESH_BINARY); },
          [&] { cv::threshold(grey, binary, 128, 255, cv::THRESH_BINARY); });
  Compare("matchTemplate", std::max(3, rounds / 3), [&] { match(h_frame, h_templ, h_result, cv::TM_CCOEFF_NORMED); },
          [&] { cv::matchTemplate(frame, templ, result, cv::TM_CCOEFF_NORMED); });
  for (MatHandle m : {h_frame, h_grey, h_templ, h_small, h_grey_out, h_binary, h_result}) destroy(m);
  return 0;
}
