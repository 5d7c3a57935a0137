// The viewer's exports in a process of their own, for the test that no
// export ends its caller when there is no display:
//
//   glimmer_viewer_probe DISPLAY EXPORT...    (DISPLAY "-" leaves it unset)
//
// calls each export in turn with arguments it accepts on a display, and
// after each prints a line: its name, what it returned and the library's
// last error. An export that ends the process leaves its line out.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "bridge/glimmer.h"

namespace {

int g_value = 3;
void OnMouse(int, int, int, int, void*) {}
void OnTrackbar(int) {}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DISPLAY EXPORT...\n", argv[0]);
    return 2;
  }
  std::string display = argv[1];
  if (display == "-") {
    ::unsetenv("DISPLAY");
  } else {
    ::setenv("DISPLAY", display.c_str(), 1);
  }
  // The platform Qt takes when nobody chooses one: the X server.
  ::unsetenv("QT_QPA_PLATFORM");
  ::unsetenv("WAYLAND_DISPLAY");

  MatHandle m = Mat_zeros(30, 40, 16);
  GlimmerSize size{40, 30};
  ImageHeader image = OCV_cvCreateImage(&size, 8, 3);
  const std::map<std::string, std::function<int()>> calls = {
      {"OCV_namedWindow", [] { return OCV_namedWindow("probe", 1), 0; }},
      {"OCV_imshow", [&] { return OCV_imshow("probe", m), 0; }},
      {"OCV_destroyAllWindows", [] { return OCV_destroyAllWindows(), 0; }},
      {"OCV_waitKey", [] { return OCV_waitKey(1); }},
      {"OCV_setMouseCallback", [] { return OCV_setMouseCallback("probe", OnMouse, nullptr), 0; }},
      {"OCV_cvNamedWindow", [] { return OCV_cvNamedWindow("probe", 1); }},
      {"OCV_cvShowImage", [&] { return OCV_cvShowImage("probe", image), 0; }},
      {"OCV_cvDestroyWindow", [] { return OCV_cvDestroyWindow("probe"), 0; }},
      {"OCV_cvWaitKey", [] { return OCV_cvWaitKey(1); }},
      {"OCV_cvCreateTrackbar", [] { return OCV_cvCreateTrackbar("level", "probe", &g_value, 10, OnTrackbar); }},
  };
  for (int i = 2; i < argc; ++i) {
    auto call = calls.find(argv[i]);
    if (call == calls.end()) {
      std::fprintf(stderr, "%s: no such viewer export\n", argv[i]);
      return 2;
    }
    int result = call->second();
    std::printf("%s %d %s\n", argv[i], result, Glimmer_LastError());
    std::fflush(stdout);
  }
  Image_delete(image);
  Mat_Xhui(m);
  return 0;
}
