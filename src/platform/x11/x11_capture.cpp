#include "platform/x11/x11_capture.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/bgrx_pack.h"
#include "core/huge_pages.h"
#include "platform/x11/x11_connection.h"


namespace quillon::platform::x11 {
namespace {

bool IsBgrx(const XImage* image) {
  return image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
         image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
}

unsigned Scale(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = __builtin_ctzl(mask);
  unsigned long max = mask >> shift;
  return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

void ConvertRow(const XImage* image, int row, char* out) {
  const auto* in = reinterpret_cast<const uint8_t*>(image->data) + static_cast<size_t>(row) * image->bytes_per_line;
  auto* to = reinterpret_cast<uint8_t*>(out);
  if (IsBgrx(image)) {
    PackBgrx(in, to, image->width);
    return;
  }
  for (int x = 0; x < image->width; ++x) {  // any other visual, the slow way
    unsigned long pixel = XGetPixel(const_cast<XImage*>(image), x, row);
    to[x * 3] = static_cast<uint8_t>(Scale(pixel, image->blue_mask));
    to[x * 3 + 1] = static_cast<uint8_t>(Scale(pixel, image->green_mask));
    to[x * 3 + 2] = static_cast<uint8_t>(Scale(pixel, image->red_mask));
  }
}

Capturer::Capturer(const Connection& connection) : connection_(connection), display_(connection.display()) {
  int major, minor;
  Bool pixmaps;
  shm_ = XShmQueryVersion(display_, &major, &minor, &pixmaps);
  int event_base, error_base;
  composite_ = XCompositeQueryExtension(display_, &event_base, &error_base);
}

Capturer::~Capturer() { dropShared(); }

void Capturer::dropShared() {
  if (segment_size_ == 0) return;
  // A server that went away is not told, nor waited for.
  if (connection_.alive()) XShmDetach(display_, &segment_);
  if (connection_.alive()) XSync(display_, False);
  shmdt(segment_.shmaddr);
  segment_size_ = 0;
}

XImage* Capturer::sharedImage(int width, int height) {
  int screen = DefaultScreen(display_);
  XImage* image = XShmCreateImage(display_, DefaultVisual(display_, screen), DefaultDepth(display_, screen), ZPixmap,
                                  nullptr, &segment_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) return nullptr;
  size_t needed = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height);
  if (needed > segment_size_) {
    dropShared();
    int id = shmget(IPC_PRIVATE, needed, IPC_CREAT | 0600);
    if (id < 0) {
      XDestroyImage(image);
      return nullptr;
    }
    segment_.shmid = id;
    segment_.shmaddr = static_cast<char*>(shmat(id, nullptr, 0));
    segment_.readOnly = False;
    // The segment's pages made at once rather than one fault at a time as
    // the server first writes them (most of a first capture's time).
    if (segment_.shmaddr != reinterpret_cast<char*>(-1)) PopulatePages(segment_.shmaddr, needed);
    ErrorTrap trap(display_);
    bool attached = segment_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &segment_);
    attached = !trap.failed() && attached;
    shmctl(id, IPC_RMID, nullptr);  // goes away with the last detach
    if (!attached) {
      if (segment_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment_.shmaddr);
      shm_ = false;  // a server that cannot share memory with us: plain reads from now on
      XDestroyImage(image);
      return nullptr;
    }
    segment_size_ = needed;
  }
  image->data = segment_.shmaddr;
  return image;
}

BmpImage Capturer::screenRegion(int x, int y, int width, int height, bool shared) {
  if (width <= 0 || height <= 0) return {};
  int screen = DefaultScreen(display_);
  int sw = DisplayWidth(display_, screen), sh = DisplayHeight(display_, screen);
  const size_t stride = BmpStride(width, 24);
  const size_t size = stride * static_cast<size_t>(height);

  // The part on the screen; the rest is black.
  int left = std::max(x, 0), top = std::max(y, 0);
  int right = std::min(x + width, sw), bottom = std::min(y + height, sh);
  XImage* image = nullptr;
  bool from_segment = false;
  if (right > left && bottom > top) {
    int cw = right - left, ch = bottom - top;
    if (shared && shm_) {
      image = sharedImage(cw, ch);
      if (image) {
        // The reply tells whether it worked; an error is dropped quietly.
        if (XShmGetImage(display_, DefaultRootWindow(display_), image, left, top, AllPlanes)) {
          from_segment = true;
        } else {
          image->data = nullptr;
          XDestroyImage(image);
          image = nullptr;
        }
      }
    }
    if (!image) {
      ErrorTrap trap(display_);
      image = XGetImage(display_, DefaultRootWindow(display_), left, top, static_cast<unsigned>(cw),
                        static_cast<unsigned>(ch), AllPlanes, ZPixmap);
      if (trap.failed() && image) {
        XDestroyImage(image);
        image = nullptr;
      }
      if (!image) return {};
    }
  }

  // The rows are appended bottom row first, each converted in a small
  // buffer first: the image is written once, never cleared beforehand.
  BmpImage out;
  out.reserve(kBmpHeadersSize + size);
  PreferHugePages(out.data(), kBmpHeadersSize + size);
  PopulatePages(out.data(), kBmpHeadersSize + size);
  out.resize(kBmpHeadersSize);
  WriteBmpHeaders(out.data(), width, height, 24, static_cast<uint32_t>(size));
  std::vector<char> row(stride, '\0');
  for (int out_row = 0; out_row < height; ++out_row) {
    int screen_y = y + height - 1 - out_row;
    bool shown = image && screen_y >= top && screen_y < bottom;
    if (shown) {
      std::fill(row.begin(), row.begin() + (left - x) * 3, '\0');
      ConvertRow(image, screen_y - top, row.data() + static_cast<size_t>(left - x) * 3);
      std::fill(row.begin() + (right - x) * 3, row.end(), '\0');
    } else {
      std::fill(row.begin(), row.end(), '\0');
    }
    out.append(row.data(), stride);
  }
  if (image) {
    if (from_segment) image->data = nullptr;  // the segment is kept for the next capture
    XDestroyImage(image);
  }
  return out;
}

BmpImage Capturer::windowPixels(Window top) {
  ErrorTrap trap(display_);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, top, &attributes) || trap.failed()) return {};
  Drawable source = top;
  Pixmap pixmap = None;
  if (composite_) {
    if (redirected_.insert(top).second) {
      // Once redirected the window keeps its own pixels off screen; it
      // draws them again when told, which takes its program a moment.
      XCompositeRedirectWindow(display_, top, CompositeRedirectAutomatic);
      XSync(display_, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    pixmap = XCompositeNameWindowPixmap(display_, top);
    if (!trap.failed() && pixmap != None) source = pixmap;
  }
  int width = attributes.width + 2 * attributes.border_width;
  int height = attributes.height + 2 * attributes.border_width;
  XImage* image = XGetImage(display_, source, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (pixmap != None) XFreePixmap(display_, pixmap);
  if (trap.failed() || !image) {
    if (image) XDestroyImage(image);
    return {};
  }
  // A pixmap has no visual: its pixels are laid out as the window's.
  if (image->red_mask == 0 && attributes.visual) {
    image->red_mask = attributes.visual->red_mask;
    image->green_mask = attributes.visual->green_mask;
    image->blue_mask = attributes.visual->blue_mask;
  }
  const size_t stride = BmpStride(width, 32);
  const size_t size = stride * static_cast<size_t>(height);
  BmpImage out(kBmpHeadersSize + size, '\0');
  WriteBmpHeaders(out.data(), width, height, 32, static_cast<uint32_t>(size));
  std::vector<char> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    ConvertRow(image, y, row.data());
    char* to = out.data() + kBmpHeadersSize + static_cast<size_t>(height - 1 - y) * stride;
    for (int x = 0; x < width; ++x) std::memcpy(to + x * 4, row.data() + x * 3, 3);
  }
  XDestroyImage(image);
  return out;
}

}  // namespace quillon::platform::x11
