// Capture and picture-search speeds against the floor of one memcpy of a
// 32-bit 1920 x 1080 frame and against OpenCV's matchTemplate on the same
// data, measured in one run. Prints the median of each and its ratios.
//
//   bench_vision [repeats]
//
// Starts an Xvfb of its own (1920 x 1080) for the captures.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "frame_floor.h"
#include "support/xvfb.h"
#include "platform/x11/x11_desktop.h"
#include "vision/anchor_search.h"
#include "vision/bmp.h"
#include "vision/palette_search.h"
#include "vision/template_search.h"
#include "vision/tolerance_search.h"

using namespace quillon;

namespace {

constexpr int kWidth = bench::kFrameWidth, kHeight = bench::kFrameHeight, kPicture = 40;

using bench::Median;
using bench::Ms;
using bench::Timing;

bench::FrameFloor g_floor;

Timing Measure(int repeats, const std::function<void()>& work) { return g_floor.measure(repeats, work); }

using bench::MostlyOneColour;
using bench::Noise;

vision::RgbImage Flat(int width, int height, const uint8_t* colour) {
  vision::RgbImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  for (size_t i = 0; i < image.pixels.size(); i += 3) std::memcpy(&image.pixels[i], colour, 3);
  return image;
}

cv::Mat ToMat(const vision::RgbImage& image) {
  return cv::Mat(image.height, image.width, CV_8UC3, const_cast<uint8_t*>(image.pixels.data())).clone();
}

struct Line {
  std::string name;
  Timing timing;
};

}  // namespace

int main(int argc, char** argv) {
  int repeats = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;

  Timing floor = Measure(repeats, [] { g_floor.copy(); });
  std::vector<double> colds;
  for (int i = 0; i < repeats; ++i) colds.push_back(g_floor.coldMs());
  double cold_floor = Median(colds);

  std::vector<Line> lines;
  {
    testing::XvfbProcess xvfb;
    xvfb.start(kWidth, kHeight);
    std::unique_ptr<platform::Desktop> desktop = xvfb.display().empty() ? nullptr : platform::x11::OpenDesktop();
    if (desktop) {
      lines.push_back({"capture, shared memory (captureScreen)", Measure(repeats, [&] { desktop->captureScreen(); })});
      lines.push_back({"capture, XGetImage (screenCaptureFallback)",
                       Measure(std::max(3, repeats / 3), [&] { desktop->screenCaptureFallback(kWidth, kHeight, 0); })});
    } else {
      std::printf("no Xvfb: captures not measured\n");
    }
  }

  vision::RgbImage noise_picture = Noise(kPicture, kPicture, 99);
  // A flat screen, and a picture of its colour but for the top-right pixel:
  // every position is a candidate that fails only at that pixel.
  const uint8_t flat_colour[3] = {0xD4, 0xD0, 0xC8};
  vision::RgbImage flat_picture = Flat(kPicture, kPicture, flat_colour);
  flat_picture.pixels[static_cast<size_t>(kPicture - 1) * 3] = 0;
  struct Screen {
    const char* name;
    vision::RgbImage image;
    const vision::RgbImage& picture;
  } screens[] = {{"noisy", Noise(kWidth, kHeight, 1), noise_picture},
                 {"90% anchor colour", MostlyOneColour(noise_picture.at(0, 0), 2), noise_picture},
                 {"flat, picture flat but one pixel", Flat(kWidth, kHeight, flat_colour), flat_picture}};

  Timing opencv_timing{0, 0, 0};
  std::vector<double> mode_d;  // mode D's time over OpenCV's on the same screen
  for (const Screen& screen : screens) {
    std::string capture = vision::EncodeBmp24(screen.image);
    const vision::RgbImage& picture = screen.picture;
    std::string picture_bmp = vision::EncodeBmp24(picture);
    cv::Mat image = ToMat(screen.image), templ = ToMat(picture), result;
    auto opencv_call = [&] {
      cv::matchTemplate(image, templ, result, cv::TM_CCOEFF_NORMED);
      double low, high;
      cv::Point where_low, where_high;
      cv::minMaxLoc(result, &low, &high, &where_low, &where_high);
    };
    Timing opencv = Measure(std::max(3, repeats / 3), opencv_call);
    if (opencv_timing.ms == 0) opencv_timing = opencv;
    auto search = [&](const char* what, const std::function<void()>& work, int times) {
      lines.push_back({std::string(what) + ", " + screen.name, Measure(times, work)});
    };
    lines.push_back({std::string("OpenCV matchTemplate + minMaxLoc, ") + screen.name, opencv});
    search("mode A", [&] { vision::RowStripSearch(capture, picture_bmp); }, repeats);
    search("mode B exact", [&] {
      vision::TolerancePixelSearch(capture, picture_bmp, 0, 0, kWidth, kHeight, "000000", 100, 0);
    }, repeats);
    search("mode B tolerance 17", [&] {
      vision::TolerancePixelSearch(capture, picture_bmp, 0, 0, kWidth, kHeight, "111111", 90, 0);
    }, repeats);
    search("mode C", [&] { vision::RandomAnchorSearch(capture, picture_bmp, 90, true, 90, true); }, 3);
    search("mode C similarity 100", [&] { vision::RandomAnchorSearch(capture, picture_bmp, 100, true, 100, true); }, 3);
    // Mode D as the find command runs it: the capture goes to a temporary
    // file, the bridge decodes both files, matches and finds the maximum.
    std::optional<vision::TemporaryCaptureFile> picture_file = vision::TemporaryCaptureFile::Write(picture_bmp);
    auto mode_d_search = [&] {
      std::optional<vision::TemporaryCaptureFile> file = vision::TemporaryCaptureFile::Write(capture);
      vision::TemplateMatchSearch(file->path().string(), picture_file->path().string(), 0.9);
    };
    Timing d = Measure(std::max(3, repeats / 3), mode_d_search);
    lines.push_back({std::string("mode D, ") + screen.name, d});
    // Against the direct call round by round, each the better of two runs.
    std::vector<double> ratios;
    for (int i = 0; i < std::max(3, repeats / 3); ++i) {
      double direct = std::min(Ms(opencv_call), Ms(opencv_call));
      ratios.push_back(std::min(Ms(mode_d_search), Ms(mode_d_search)) / direct);
    }
    mode_d.push_back(Median(ratios));
  }

  {
    // Mode A's worst kind of screen: stripes every fourth column, and a
    // picture that agrees with them at the first, the last and its rarest
    // pixel but not in its rows, so that a quarter of the positions pass
    // the quick test and fail the comparison of rows.
    const uint8_t stripe[3] = {0x00, 0x00, 0x80};
    vision::RgbImage screen = Flat(kWidth, kHeight, flat_colour);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 2; x < kWidth; x += 4) std::memcpy(&screen.pixels[(static_cast<size_t>(y) * kWidth + x) * 3], stripe, 3);
    }
    vision::RgbImage picture = Flat(kPicture, kPicture, flat_colour);
    std::memcpy(&picture.pixels[2 * 3], stripe, 3);  // the top row, third column
    std::string capture = vision::EncodeBmp24(screen), picture_bmp = vision::EncodeBmp24(picture);
    lines.push_back({"mode A, stripes, picture agreeing at its probes",
                     Measure(repeats, [&] { vision::RowStripSearch(capture, picture_bmp); })});
  }

  std::printf("%-52s %10s %9s %9s %9s\n", "", "median ms", "x memcpy", "x cold", "OpenCV/x");
  std::printf("%-52s %10.3f %9s %9s\n", "memcpy of the 32-bit frame, warm caches (floor)", floor.ms, "1", "");
  std::printf("%-52s %10.3f %9s %9s\n", "memcpy of the 32-bit frame, cold caches", cold_floor, "", "1");
  for (const Line& line : lines) {
    std::printf("%-52s %10.3f %9.2f %9.2f %9.1f\n", line.name.c_str(), line.timing.ms, line.timing.ratio,
                line.timing.cold_ratio, opencv_timing.ms / line.timing.ms);
  }
  for (size_t i = 0; i < mode_d.size(); ++i) {
    std::printf("mode D / direct matchTemplate + minMaxLoc, %s: %.3f\n", screens[i].name, mode_d[i]);
  }
  std::printf("(x memcpy, x cold: the median over rounds of the time against the fastest of three\n"
              " memcpy in the same round, or against one memcpy after 64 MB of other traffic;\n"
              " OpenCV/x: OpenCV's median time on the noisy screen over this one)\n");
  return 0;
}
