// A small X client for the tests: it shows one window and prints, one line
// each, the input events that reach it, so a test can see exactly what a
// real X client receives.
//
//   x11_probe [--at X,Y] [--size W,H] [--title TEXT] [--no-focus] [--image FILE.bmp]
//             [--grab KEY] [--text TEXT --font FAMILY --pixels N --text-at X,Y]
//             [--stall MS,EVERY]
//
// With --image the window shows that 24-bit BMP and takes its size; with
// --grab it holds a global grab of that key (an X keysym name, F5 say), as
// another program's hotkey would. With --text it draws the text in black
// with Xft, in the font family at N pixels without smoothing, its baseline
// starting at (X, Y), and prints "text ink at X,Y size W,H": where its ink
// lies in the window. With --stall it reads nothing for MS milliseconds of
// every EVERY, as a busy program does: its events wait in the connection
// and are looked up late, after whatever changed in between.
// Prints "ready WINDOW" (decimal id) once mapped, then lines such as
//   key press char=U+0061 sym=0x61 state=0x0 send=0
//   button press 1 at 10,20 state=0x0 send=1
//   motion at 10,20 send=1

#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "support/bmp_file.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The character a key gives: its Unicode or Latin-1 keysym, or for the
// keypad the text the key types.
unsigned long Codepoint(KeySym sym, const char* text, int length) {
  if (sym >= 0x01000000) return sym - 0x01000000;
  if (sym < 0x100) return sym;
  if (sym >= XK_KP_Space && sym <= XK_KP_9 && length == 1) return static_cast<unsigned char>(text[0]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int x = 100, y = 100, width = 400, height = 300;
  std::string title = "Quillon probe";
  bool focus = true;
  std::vector<uint32_t> pixels;
  const char* grab = nullptr;
  std::string text, font = "WenQuanYi Micro Hei";
  int text_pixels = 20, text_x = 10, text_y = 40;
  int stall_ms = 0, stall_every = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--at") && i + 1 < argc) std::sscanf(argv[++i], "%d,%d", &x, &y);
    else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) std::sscanf(argv[++i], "%d,%d", &width, &height);
    else if (!std::strcmp(argv[i], "--title") && i + 1 < argc) title = argv[++i];
    else if (!std::strcmp(argv[i], "--no-focus")) focus = false;
    else if (!std::strcmp(argv[i], "--grab") && i + 1 < argc) grab = argv[++i];
    else if (!std::strcmp(argv[i], "--text") && i + 1 < argc) text = argv[++i];
    else if (!std::strcmp(argv[i], "--font") && i + 1 < argc) font = argv[++i];
    else if (!std::strcmp(argv[i], "--pixels") && i + 1 < argc) text_pixels = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--text-at") && i + 1 < argc) std::sscanf(argv[++i], "%d,%d", &text_x, &text_y);
    else if (!std::strcmp(argv[i], "--stall") && i + 1 < argc) std::sscanf(argv[++i], "%d,%d", &stall_ms, &stall_every);
    else if (!std::strcmp(argv[i], "--image") && i + 1 < argc && !probe::LoadBmp(argv[++i], &width, &height, &pixels)) {
      std::fprintf(stderr, "x11_probe: cannot read %s\n", argv[i]);
      return 1;
    }
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x11_probe: no display\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  if (grab) {
    KeyCode code = XKeysymToKeycode(display, XStringToKeysym(grab));
    for (unsigned modifiers : {0u, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)}) {
      XGrabKey(display, code, modifiers, root, False, GrabModeAsync, GrabModeAsync);
    }
    XSync(display, False);
  }
  XSetWindowAttributes attributes{};
  attributes.override_redirect = False;
  attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
  Window window = XCreateWindow(display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
  XStoreName(display, window, title.c_str());
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                  XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
  XClassHint hint{const_cast<char*>("probe"), const_cast<char*>("QuillonProbe")};
  XSetClassHint(display, window, &hint);
  XSelectInput(display, window,
               KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   StructureNotifyMask | ExposureMask);
  XImage* image = nullptr;
  if (!pixels.empty()) {
    image = XCreateImage(display, DefaultVisual(display, DefaultScreen(display)), 24, ZPixmap, 0,
                         reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(width),
                         static_cast<unsigned>(height), 32, width * 4);
  }
  GC gc = XCreateGC(display, window, 0, nullptr);
  int screen = DefaultScreen(display);
  XftFont* xft_font = nullptr;
  XftDraw* draw = nullptr;
  XftColor black{};
  XGlyphInfo extents{};
  if (!text.empty()) {
    std::string pattern = font + ":pixelsize=" + std::to_string(text_pixels) + ":antialias=false";
    xft_font = XftFontOpenName(display, screen, pattern.c_str());
    draw = XftDrawCreate(display, window, DefaultVisual(display, screen), DefaultColormap(display, screen));
    XRenderColor colour{0, 0, 0, 0xFFFF};
    XftColorAllocValue(display, DefaultVisual(display, screen), DefaultColormap(display, screen), &colour, &black);
    XftTextExtentsUtf8(display, xft_font, reinterpret_cast<const FcChar8*>(text.data()), static_cast<int>(text.size()),
                       &extents);
  }
  auto paint = [&] {
    if (image) XPutImage(display, window, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (draw) {
      XftDrawStringUtf8(draw, &black, xft_font, text_x, text_y, reinterpret_cast<const FcChar8*>(text.data()),
                        static_cast<int>(text.size()));
    }
  };
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) break;
  }
  paint();
  if (focus) XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  std::printf("ready %lu\n", window);
  if (draw) {
    std::printf("text ink at %d,%d size %d,%d\n", text_x - extents.x, text_y - extents.y, extents.width,
                extents.height);
  }
  std::fflush(stdout);

  auto started = std::chrono::steady_clock::now();
  for (;;) {
    if (stall_ms > 0 && stall_every > stall_ms) {
      auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
      auto phase = since.count() % stall_every;
      if (phase < stall_ms) std::this_thread::sleep_for(std::chrono::milliseconds(stall_ms - phase));
    }
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
      case Expose:
        if (event.xexpose.count == 0) paint();
        continue;
      case MappingNotify:
        XRefreshKeyboardMapping(&event.xmapping);
        break;
      case KeyPress:
      case KeyRelease: {
        char text[32];
        KeySym sym = NoSymbol;
        int length = XLookupString(&event.xkey, text, sizeof text, &sym, nullptr);
        std::printf("key %s char=U+%04lX sym=0x%lx state=0x%x send=%d\n",
                    event.type == KeyPress ? "press" : "release", Codepoint(sym, text, length), sym, event.xkey.state,
                    event.xkey.send_event ? 1 : 0);
        break;
      }
      case ButtonPress:
      case ButtonRelease:
        std::printf("button %s %u at %d,%d state=0x%x send=%d\n", event.type == ButtonPress ? "press" : "release",
                    event.xbutton.button, event.xbutton.x, event.xbutton.y, event.xbutton.state,
                    event.xbutton.send_event ? 1 : 0);
        break;
      case MotionNotify:
        std::printf("motion at %d,%d send=%d\n", event.xmotion.x, event.xmotion.y, event.xmotion.send_event ? 1 : 0);
        break;
      default:
        continue;
    }
    std::fflush(stdout);
  }
}
