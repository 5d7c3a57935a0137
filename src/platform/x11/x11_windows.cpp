// What the windows are: whether one exists, where it stands, which one is
// under a point, its title and class.

#include "platform/x11/x11_desktop_impl.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace quillon::platform::x11 {

bool X11Desktop::exists(Window window) {
  if (window == 0 || !connection_->alive()) return false;
  XWindowAttributes attributes;
  ErrorTrap trap(display());
  Status status = XGetWindowAttributes(display(), window, &attributes);
  return !trap.failed() && status != 0;
}

bool X11Desktop::isWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  return window > 0 && exists(static_cast<Window>(window));
}

Window X11Desktop::topLevel(Window window) {
  ErrorTrap trap(display());
  Window top = window;
  for (;;) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display(), top, &root, &parent, &children, &count)) return None;
    if (children) XFree(children);
    if (parent == root || parent == None) break;
    top = parent;
  }
  return trap.failed() ? None : top;
}

std::optional<Rect> X11Desktop::windowRect(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  if (handle <= 0 || !connection_->alive()) return std::nullopt;
  Window top = topLevel(static_cast<Window>(handle));
  if (top == None) return std::nullopt;
  ErrorTrap trap(display());
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display(), top, &attributes) || trap.failed()) return std::nullopt;
  int x = attributes.x, y = attributes.y;
  if (top == connection_->root()) x = y = 0;
  int border = attributes.border_width;
  return Rect{x, y, x + attributes.width + 2 * border, y + attributes.height + 2 * border};
}

Point X11Desktop::clientToScreen(WindowHandle handle, Point point) {
  std::lock_guard lock(mutex_);
  if (handle <= 0 || !connection_->alive()) return point;
  ErrorTrap trap(display());
  int x = 0, y = 0;
  Window child;
  if (!XTranslateCoordinates(display(), static_cast<Window>(handle), connection_->root(), point.x, point.y, &x, &y,
                             &child) ||
      trap.failed()) {
    return point;
  }
  return {x, y};
}

WindowHandle X11Desktop::windowFromPoint(Point point) {
  std::lock_guard lock(mutex_);
  if (!connection_->alive()) return kNoWindow;
  ErrorTrap trap(display());
  Window root = connection_->root();
  Atom wm_state = XInternAtom(display(), "WM_STATE", False);
  Window window = root, top = None;
  bool in_client = false;
  for (int depth = 0; depth < 64; ++depth) {
    int x, y;
    Window child = None;
    if (!XTranslateCoordinates(display(), root, window, point.x, point.y, &x, &y, &child) || child == None) break;
    window = child;
    if (top == None) top = child;
    in_client = in_client || HasProperty(window, wm_state);
  }
  if (trap.failed()) return static_cast<WindowHandle>(root);
  // A window manager's frame (its title bar, its border) stands for the
  // program's window inside it, the one a window manager marks with
  // WM_STATE: on other systems frame and window are one.
  if (!in_client && top != None) {
    if (Window client = FindClient(top, wm_state); client != None) return static_cast<WindowHandle>(client);
  }
  return static_cast<WindowHandle>(window);
}

bool X11Desktop::HasProperty(Window window, Atom property) {
  Atom type = None;
  int format;
  unsigned long items, left;
  unsigned char* data = nullptr;
  int status = XGetWindowProperty(display(), window, property, 0, 0, False, AnyPropertyType, &type, &format, &items,
                                  &left, &data);
  if (data) XFree(data);
  return status == Success && type != None;
}

Window X11Desktop::FindClient(Window frame, Atom wm_state) {
  // Breadth first, as the client lies near the top of its frame.
  std::vector<Window> level{frame};
  for (int depth = 0; depth < 8 && !level.empty(); ++depth) {
    std::vector<Window> next;
    for (Window w : level) {
      if (HasProperty(w, wm_state)) return w;
      Window root_return, parent;
      Window* children = nullptr;
      unsigned int count = 0;
      if (XQueryTree(display(), w, &root_return, &parent, &children, &count) && children) {
        next.insert(next.end(), children, children + count);
        XFree(children);
      }
    }
    level = std::move(next);
  }
  return None;
}

std::string X11Desktop::windowText(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  if (handle <= 0 || !connection_->alive()) return {};
  Window window = static_cast<Window>(handle);
  ErrorTrap trap(display());
  Atom net_name = XInternAtom(display(), "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(display(), "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long items, left;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display(), window, net_name, 0, 4096, False, utf8, &type, &format, &items, &left, &data) ==
          Success &&
      type == utf8 && data) {
    std::string name(reinterpret_cast<char*>(data), items);
    XFree(data);
    return name;
  }
  if (data) XFree(data);
  XTextProperty property{};
  std::string name;
  if (XGetWMName(display(), window, &property) && property.value) {
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display(), &property, &list, &count) >= Success && list && count > 0) {
      name = list[0];
    }
    if (list) XFreeStringList(list);
    XFree(property.value);
  }
  if (trap.failed()) return {};
  return name;
}

std::string X11Desktop::className(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  if (handle <= 0 || !connection_->alive()) return {};
  ErrorTrap trap(display());
  XClassHint hint{};
  std::string name;
  if (XGetClassHint(display(), static_cast<Window>(handle), &hint)) {
    if (hint.res_class) name = hint.res_class;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  if (trap.failed()) return {};
  return name;
}

WindowHandle X11Desktop::desktopWindow() {
  return static_cast<WindowHandle>(connection_->root());
}

}  // namespace quillon::platform::x11
