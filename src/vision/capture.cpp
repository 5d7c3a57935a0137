#include "vision/capture.h"

namespace quillon::vision {

BmpImage CaptureScreen(platform::Desktop& desktop) { return desktop.captureScreen(); }

BmpImage CaptureWindow(platform::Desktop& desktop, platform::WindowHandle window) {
  if (!desktop.isWindow(window)) return {};
  return desktop.captureWindow(window);
}

BmpImage ScreenCaptureFallback(platform::Desktop& desktop, int32_t width, int32_t height, int bits_per_pixel) {
  return desktop.screenCaptureFallback(width, height, bits_per_pixel);
}

BmpImage WindowCaptureFallback(platform::Desktop& desktop, platform::WindowHandle window) {
  if (!desktop.isWindow(window)) return {};
  return desktop.windowCaptureFallback(window);
}

BmpImage CaptureForSearch(platform::Desktop& desktop, bool background, platform::WindowHandle bound_window) {
  if (background) {
    BmpImage image = CaptureWindow(desktop, bound_window);
    return image.empty() ? WindowCaptureFallback(desktop, bound_window) : image;
  }
  BmpImage image = CaptureScreen(desktop);
  if (!image.empty()) return image;
  platform::Size screen = desktop.screenSize();
  return ScreenCaptureFallback(desktop, screen.width, screen.height, 0);
}

}  // namespace quillon::vision
