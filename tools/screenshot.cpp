// quillon-screenshot FILE.png [X Y WIDTH HEIGHT]: saves the X display (or a
// rectangle of it) as a PNG file, through the program's own screen capture.

#include <QImage>

#include <cstdio>
#include <cstdlib>

#include "platform/x11/x11_desktop.h"
#include "vision/bmp.h"
#include "vision/crop.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: quillon-screenshot FILE.png [X Y WIDTH HEIGHT]\n");
    return 2;
  }
  std::unique_ptr<quillon::platform::Desktop> desktop = quillon::platform::x11::OpenDesktop();
  if (!desktop) {
    std::fprintf(stderr, "quillon-screenshot: no X display\n");
    return 1;
  }
  std::string bmp = desktop->captureScreen();
  if (argc == 6) bmp = quillon::vision::CropImage(bmp, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  quillon::vision::RgbImage image = quillon::vision::DecodeBmp(bmp);
  if (image.empty()) {
    std::fprintf(stderr, "quillon-screenshot: nothing captured\n");
    return 1;
  }
  QImage out(image.pixels.data(), image.width, image.height, image.width * 3, QImage::Format_BGR888);
  if (!out.save(argv[1], "PNG")) {
    std::fprintf(stderr, "quillon-screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
