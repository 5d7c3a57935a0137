// A small X client for the tests: it shows one window and prints, one line
// each, the input events that reach it, so a test can see exactly what a
// real X client receives.
//
//   x11_probe [--at X,Y] [--size W,H] [--title TEXT] [--no-focus]
//
// Prints "ready WINDOW" (decimal id) once mapped, then lines such as
//   key press char=U+0061 sym=0x61 state=0x0 send=0
//   button press 1 at 10,20 state=0x0 send=1
//   motion at 10,20 send=1

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--at") && i + 1 < argc) std::sscanf(argv[++i], "%d,%d", &x, &y);
    else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) std::sscanf(argv[++i], "%d,%d", &width, &height);
    else if (!std::strcmp(argv[i], "--title") && i + 1 < argc) title = argv[++i];
    else if (!std::strcmp(argv[i], "--no-focus")) focus = false;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x11_probe: no display\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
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
                   StructureNotifyMask);
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify) break;
  }
  if (focus) XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  std::printf("ready %lu\n", window);
  std::fflush(stdout);

  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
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
