// quillon-screenshot FILE.png [X Y WIDTH HEIGHT]: saves the screen of the
// session's desktop, X11 or Wayland (or a rectangle of it), as a picture
// file of the type its name ends with, through the program's own capture.

#include <QImage>

#include <cstdio>
#include <cstdlib>

#include "platform/session_desktop.h"
#include "vision/bmp.h"
#include "vision/crop.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 6) {
    std::fprintf(stderr, "usage: quillon-screenshot FILE.png|FILE.ppm|... [X Y WIDTH HEIGHT]\n");
    return 2;
  }
  // On the desktop portals, a grant kept from an earlier start asks nobody.
  quillon::platform::PortalGrantStore grants = quillon::platform::ProgramGrantStore();
  quillon::platform::SessionDesktop opened = quillon::platform::OpenSessionDesktop("", &grants);
  std::unique_ptr<quillon::platform::Desktop> desktop = std::move(opened.desktop);
  if (!opened.message.empty()) std::fprintf(stderr, "quillon-screenshot: %s\n", opened.message.c_str());
  if (!desktop) return 1;
  std::string bmp = desktop->captureScreen();
  if (argc == 6) bmp = quillon::vision::CropImage(bmp, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  quillon::vision::RgbImage image = quillon::vision::DecodeBmp(bmp);
  if (image.empty()) {
    std::fprintf(stderr, "quillon-screenshot: nothing captured\n");
    return 1;
  }
  QImage out(image.pixels.data(), image.width, image.height, image.width * 3, QImage::Format_BGR888);
  if (!out.save(argv[1])) {  // the type its name ends with
    std::fprintf(stderr, "quillon-screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
