#pragma once

#include <cstdint>

#include "platform/desktop.h"
#include "vision/bmp.h"

namespace quillon::vision {

// Captures as 24-bit BMP images (the window fallback keeps the display's
// depth); empty on failure. Screen captures are in screen coordinates;
// window captures have the window's outer top-left corner as (0, 0).
BmpImage CaptureScreen(platform::Desktop& desktop);
BmpImage CaptureWindow(platform::Desktop& desktop, platform::WindowHandle window);
BmpImage ScreenCaptureFallback(platform::Desktop& desktop, int32_t width, int32_t height, int bits_per_pixel);
BmpImage WindowCaptureFallback(platform::Desktop& desktop, platform::WindowHandle window);

// What a find command searches: the bound window on a background row, the
// screen otherwise, each with its second way when the first gives nothing.
BmpImage CaptureForSearch(platform::Desktop& desktop, bool background, platform::WindowHandle bound_window);

}  // namespace quillon::vision
