#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <set>

#include "platform/bmp_format.h"
#include "platform/x11/x11_connection.h"

namespace quillon::platform::x11 {

// Reads pixels of the root window and of window pixmaps into BMP images.
// Uses a shared-memory segment (MIT-SHM) for the screen when the server
// offers one, kept from one capture to the next. Callers hold the desktop's
// lock.
class Capturer {
 public:
  explicit Capturer(const Connection& connection);
  ~Capturer();
  Capturer(const Capturer&) = delete;
  Capturer& operator=(const Capturer&) = delete;

  // The rectangle of the screen as a 24-bit BMP, black where it leaves the
  // screen; `shared` allows the shared-memory path.
  BmpImage screenRegion(int x, int y, int width, int height, bool shared);
  // A top-level window's own pixels through the Composite extension (the
  // window stays redirected from then on), or the window's pixels as they
  // stand without it; 32 bits per pixel.
  BmpImage windowPixels(Window top);

 private:
  XImage* sharedImage(int width, int height);
  void dropShared();

  const Connection& connection_;
  Display* display_;
  bool shm_ = false;
  bool composite_ = false;
  XShmSegmentInfo segment_{};
  size_t segment_size_ = 0;
  std::set<Window> redirected_;
};

// Converts one row of an XImage to 24-bit pixels (blue, green, red).
void ConvertRow(const XImage* image, int row, char* out);

}  // namespace quillon::platform::x11
