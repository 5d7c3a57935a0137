// The Wayland desktop: the compositor's connection for the screen, the
// devices and the native windows, and the X server of the session
// (XWayland) for X programs, whose windows keep their X ids.

#include "platform/wayland/wayland_desktop.h"

#include <linux/input-event-codes.h>

#include "platform/linux_keys.h"
#include "platform/wayland/session_parts.h"
#include "platform/wayland/wayland_client.h"
#include "platform/x11/x11_desktop.h"

namespace quillon::platform::wayland {
namespace {

constexpr const char* kNoHotkeys =
    "Wayland 下程序不能抢占全局热键：请在合成器里把 F5 等键绑定到 quillon ctl run / stop 等命令（见 README 的 "
    "Wayland 一节），或让程序读取输入设备";

class WaylandDesktop : public SessionDesktop {
 public:
  WaylandDesktop(std::unique_ptr<Client> client, std::unique_ptr<Desktop> x11)
      : SessionDesktop(std::move(x11), kNoHotkeys), client_(std::move(client)) {
    openDevices(client_->layout());
  }

  Point cursorPos() override {
    if (std::optional<Point> moved = pointerMoved()) client_->setPointer(*moved);
    return client_->pointer();
  }
  void setCursorPos(int32_t x, int32_t y) override {
    client_->moveTo({x, y});
    pointerPut(client_->pointer());
  }

  void mouseEvent(uint32_t flags, int32_t data) override {
    if (flags & kMouseLeftDown) client_->button(BTN_LEFT, true);
    if (flags & kMouseLeftUp) client_->button(BTN_LEFT, false);
    if (flags & kMouseRightDown) client_->button(BTN_RIGHT, true);
    if (flags & kMouseRightUp) client_->button(BTN_RIGHT, false);
    if (flags & kMouseMiddleDown) client_->button(BTN_MIDDLE, true);
    if (flags & kMouseMiddleUp) client_->button(BTN_MIDDLE, false);
    if ((flags & kMouseWheel) && data != 0) {
      int32_t notches = std::max(1, std::abs(data) / 120);
      client_->wheel(data > 0 ? notches : -notches);
    }
  }
  void keyEvent(VirtualKey vk, bool up) override { client_->key(VirtualKeyToLinuxKey(vk), !up); }
  int32_t keyState(VirtualKey vk) override { return vk == kVkCapital && client_->capsLock() ? 1 : 0; }
  void typeUnicode(char32_t codepoint) override { client_->typeCharacter(codepoint); }
  void prepareTyping(std::u32string_view characters) override { client_->prepareTyping(characters); }

  bool isWindow(WindowHandle window) override {
    if (IsNativeWindow(window)) return client_->window(window).has_value();
    return SessionDesktop::isWindow(window);
  }
  std::optional<Rect> windowRect(WindowHandle window) override {
    // The compositor tells no client where another's window lies.
    if (IsNativeWindow(window)) return std::nullopt;
    return SessionDesktop::windowRect(window);
  }
  Point clientToScreen(WindowHandle window, Point point) override {
    if (IsNativeWindow(window)) return point;
    return SessionDesktop::clientToScreen(window, point);
  }
  std::string windowText(WindowHandle window) override {
    if (IsNativeWindow(window)) {
      std::optional<Client::Window> found = client_->window(window);
      return found ? found->title : std::string();
    }
    return SessionDesktop::windowText(window);
  }
  std::string className(WindowHandle window) override {
    if (IsNativeWindow(window)) {
      std::optional<Client::Window> found = client_->window(window);
      return found ? found->app_id : std::string();
    }
    return SessionDesktop::className(window);
  }
  std::vector<WindowHandle> listedWindows() override {
    std::vector<WindowHandle> handles;
    for (const Client::Window& window : client_->windows()) {
      if (IsNativeWindow(window.handle)) handles.push_back(window.handle);
    }
    return handles;
  }

  BmpImage windowCaptureFallback(WindowHandle window) override {
    if (IsNativeWindow(window)) return {};
    return SessionDesktop::windowCaptureFallback(window);
  }

  void postMessage(WindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam) override {
    // A native window takes no input from other programs: nothing is sent,
    // neither to it nor elsewhere.
    if (IsNativeWindow(window)) return;
    SessionDesktop::postMessage(window, message, wparam, lparam);
  }
  std::string backgroundRefusal(WindowHandle window) override {
    return IsNativeWindow(window) ? kNoBackgroundInput : std::string();
  }

  bool connected() override { return client_->alive(); }

 protected:
  Rect layout() override { return client_->layout(); }
  BmpImage capture(Rect region) override { return client_->capture(region); }

 private:
  std::unique_ptr<Client> client_;
};

}  // namespace

std::unique_ptr<Desktop> OpenDesktop(const char* display_name, const char* x11_display, std::string* why_not) {
  std::unique_ptr<Client> client = Client::Open(display_name, why_not);
  if (!client) return nullptr;
  std::unique_ptr<Desktop> x11;
  if (x11_display && *x11_display) x11 = x11::OpenDesktop(x11_display);
  return std::make_unique<WaylandDesktop>(std::move(client), std::move(x11));
}

}  // namespace quillon::platform::wayland
