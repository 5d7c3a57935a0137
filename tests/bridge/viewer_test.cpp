// The viewer's exports where there is no display to show a window on: each
// runs in a process of its own (the probe) and must come back with its
// empty value and a reason, the process alive. Qt, which shows OpenCV's
// windows, ends a process that starts it without a display.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "support/subprocess.h"

namespace glimmer_test {
namespace {

// A display no X server runs on: none has its socket or its lock file.
std::string DisplayOfNoServer() {
  for (int n = 917;; ++n) {
    std::string number = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) && !std::filesystem::exists("/tmp/.X" + number + "-lock")) {
      return ":" + number;
    }
  }
}

TEST(ViewerWithoutADisplay, EveryExportComesBackAndTheProcessLives) {
  constexpr const char* kNoDisplay = "no display to show windows on";
  struct {
    const char* name;
    int empty;
    const char* reason;  // how its reason begins; null when it gives none
  } exports[] = {
      {"OCV_namedWindow", 0, kNoDisplay},
      {"OCV_imshow", 0, kNoDisplay},
      {"OCV_cvNamedWindow", 0, kNoDisplay},
      {"OCV_cvShowImage", 0, kNoDisplay},
      // These have nothing to do, or refuse, before a window exists.
      {"OCV_waitKey", -1, nullptr},
      {"OCV_cvWaitKey", -1, nullptr},
      {"OCV_destroyAllWindows", 0, nullptr},
      {"OCV_setMouseCallback", 0, ""},
      {"OCV_cvDestroyWindow", 0, ""},
      {"OCV_cvCreateTrackbar", 0, ""},
  };
  std::vector<std::string> command = {std::string(QUILLON_TEST_BIN_DIR) + "/glimmer_viewer_probe", ""};
  for (const auto& e : exports) command.push_back(e.name);
  for (const std::string& display : {std::string("-"), DisplayOfNoServer()}) {
    SCOPED_TRACE("DISPLAY " + display);
    command[1] = display;
    quillon::testing::Subprocess probe(command);
    ASSERT_TRUE(probe.started());
    std::vector<std::string> lines = probe.readUntil(command.back() + " ", std::chrono::seconds(60));
    for (size_t i = 0; i < std::size(exports); ++i) {
      SCOPED_TRACE(exports[i].name);
      ASSERT_LT(i, lines.size()) << "the process ended in the export";
      std::string said = std::string(exports[i].name) + " " + std::to_string(exports[i].empty) + " ";
      if (exports[i].reason) said += std::string(exports[i].name) + ": " + exports[i].reason;
      EXPECT_EQ(lines[i].rfind(said, 0), 0u) << lines[i];
    }
  }
}

}  // namespace
}  // namespace glimmer_test
