#pragma once

// libglimmer.so seen as another program sees it: loaded with dlopen, every
// export called through its C name.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bridge/glimmer.h"

namespace glimmer_test {

class Glimmer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!library_) library_ = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
  }

  static std::string LibraryPath() { return std::string(QUILLON_TEST_BIN_DIR) + "/libglimmer.so"; }

  template <typename Function>
  static Function* F(const char* name) {
    void* address = dlsym(library_, name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<Function*>(address);
  }

  // The reason of the last refusal on this thread ("" before the first);
  // a call that succeeds leaves it as it was.
  static std::string LastError() { return F<decltype(Glimmer_LastError)>("Glimmer_LastError")(); }

  // A copy of the matrix behind a handle, read through the exports.
  static cv::Mat Read(MatHandle m) {
    auto rows = F<decltype(Mat_rows)>("Mat_rows")(m), cols = F<decltype(Mat_cols)>("Mat_cols")(m);
    cv::Mat copy(rows, cols, F<decltype(Mat_type)>("Mat_type")(m));
    for (int row = 0; row < rows; ++row) {
      std::memcpy(copy.ptr(row), F<decltype(Mat_Qhsdz)>("Mat_Qhsdz")(m, row), copy.cols * copy.elemSize());
    }
    return copy;
  }

  // A new handle holding a copy of `m`.
  static MatHandle Make(const cv::Mat& m) {
    cv::Mat packed = m.clone();
    return F<decltype(OCV_CSJCJMat)>("OCV_CSJCJMat")(packed.rows, packed.cols, packed.type(), packed.data, 0,
                                                    static_cast<int>(packed.total() * packed.elemSize()));
  }

  static void Free(MatHandle m) { F<decltype(Mat_Xhui)>("Mat_Xhui")(m); }

  // Runs each hostile call: it must come back with its documented empty
  // value (its own check) and a reason given under its export's name, the
  // process alive.
  struct HostileCase {
    const char* export_name;
    const char* what;
    std::function<bool()> returns_empty;
  };
  static void ExpectRefused(const std::vector<HostileCase>& cases) {
    for (const HostileCase& c : cases) {
      SCOPED_TRACE(std::string(c.export_name) + ": " + c.what);
      EXPECT_TRUE(c.returns_empty());
      EXPECT_EQ(LastError().rfind(std::string(c.export_name) + ": ", 0), 0u) << LastError();
    }
  }

  static inline void* library_ = nullptr;  // kept loaded for the whole run
};

// A frontal-face cascade file of Debian's opencv-data; "" when none is
// installed.
inline std::string FaceCascade() {
  for (const char* name : {"haarcascade_frontalface_default.xml", "haarcascade_frontalface_alt.xml",
                           "haarcascade_frontalface_alt2.xml"}) {
    std::string path = std::string("/usr/share/opencv4/haarcascades/") + name;
    if (std::filesystem::exists(path)) return path;
  }
  return "";
}

// A colour picture of smooth random blotches: every filter, encoder and
// match has something to work on.
inline cv::Mat Blotches(int rows, int cols, int kernel, double sigma) {
  cv::Mat picture(rows, cols, CV_8UC3);
  cv::randu(picture, 0, 255);
  cv::GaussianBlur(picture, picture, {kernel, kernel}, sigma);
  return picture;
}

// A drawn face (two eyes, a nose, a mouth in an oval) that the frontal-face
// cascades find once.
inline cv::Mat DrawnFace() {
  cv::Mat scene(160, 160, CV_8UC1, cv::Scalar(200));
  cv::ellipse(scene, {80, 80}, {40, 52}, 0, 0, 360, 120, -1);
  cv::circle(scene, {64, 68}, 6, 20, -1);
  cv::circle(scene, {96, 68}, 6, 20, -1);
  cv::line(scene, {80, 75}, {80, 92}, 60, 3);
  cv::ellipse(scene, {80, 106}, {14, 5}, 0, 0, 180, 40, 3);
  return scene;
}

// Two matrices equal in size, type and every element.
inline ::testing::AssertionResult SameMat(const cv::Mat& a, const cv::Mat& b) {
  if (a.size() != b.size() || a.type() != b.type()) {
    return ::testing::AssertionFailure() << "size or type differ: " << a.size() << " type " << a.type() << " vs "
                                         << b.size() << " type " << b.type();
  }
  if (a.empty()) return ::testing::AssertionSuccess();
  cv::Mat difference;
  cv::absdiff(a.reshape(1), b.reshape(1), difference);
  double largest = 0;
  cv::minMaxLoc(difference, nullptr, &largest);
  if (largest != 0) return ::testing::AssertionFailure() << "elements differ by up to " << largest;
  return ::testing::AssertionSuccess();
}

}  // namespace glimmer_test

#define CALL(name, ...) F<decltype(name)>(#name)(__VA_ARGS__)
