#pragma once

// Pixels into an X window of the default display ($DISPLAY), and whether
// that display can be reached at all.

#include <opencv2/core.hpp>

#include <cstdint>

namespace glimmer {

// Puts an 8-bit image of one, three or four channels (grey, BGR, BGRA) at
// the window's (0, 0), through shared memory when the server offers it.
// Throws the reason when there is no display, no such window, or a window
// whose pixels are not 24-bit true colour.
void PutToWindow(std::uint32_t window, const cv::Mat& image);

// Throws the reason when the default display cannot be reached. The
// viewer's windows ask first: their toolkit ends the whole process when it
// starts without a display. Once it has been reached, it is not asked again
// (the toolkit then runs on its own connection).
void RequireViewerDisplay();

}  // namespace glimmer
