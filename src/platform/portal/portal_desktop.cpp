// The portal desktop: the screen as the screen cast's streams show it, the
// pointer and keyboard of the remote desktop, X programs through XWayland.
// Screen coordinates are the compositor's layout, as the streams' positions
// and sizes tell it; a scaled monitor's frames are resampled to its size in
// the layout, so a place found in a capture is where the pointer goes.

#include "platform/portal/portal_desktop.h"

#include <linux/input-event-codes.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "core/text/encoding.h"
#include "platform/linux_keys.h"
#include "platform/null/null_desktop.h"
#include "platform/portal/pipewire_frames.h"
#include "platform/portal/portal_session.h"
#include "platform/wayland/session_parts.h"
#include "platform/wayland/wayland_client.h"
#include "platform/wayland/wayland_keymap.h"
#include "platform/x11/x11_desktop.h"

namespace quillon::platform::portal {
namespace {

constexpr const char* kNoHotkeys =
    "Wayland 下程序不能抢占全局热键：请在桌面设置里把 F5 等键绑定到 quillon ctl run / stop 等命令（见 README 的 "
    "Wayland 一节），或让程序读取输入设备";
// How long the first capture waits for the stream's first frame.
constexpr auto kFirstFrame = std::chrono::seconds(2);
// How long a stream may take to send its first frame before the
// compositor's own copy stands in for it.
constexpr auto kStandInAfter = std::chrono::milliseconds(300);
// How long the compositor gets to learn of the clipboard's new text, and
// the target to read it after the paste keys.
constexpr int kClipboardTakenMilliseconds = 1000;
constexpr int kPasteMilliseconds = 300;

class PortalDesktop : public wayland::SessionDesktop {
 public:
  PortalDesktop(std::unique_ptr<Session> session, std::unique_ptr<Frames> frames,
                std::unique_ptr<wayland::Client> wlroots, std::unique_ptr<Desktop> x11)
      : SessionDesktop(std::move(x11), kNoHotkeys),
        session_(std::move(session)),
        frames_(std::move(frames)),
        wlroots_(std::move(wlroots)),
        keymap_(wayland::Keymap::Make()) {
    // Monitors the portal placed nowhere stand side by side, right of the
    // others; their size is their frames' until they say.
    int32_t right = 0;
    for (const Stream& stream : session_->streams()) {
      if (stream.placed) right = std::max(right, stream.where.right);
    }
    for (Stream stream : session_->streams()) {
      if (!stream.sized) {
        Size pixels = frames_->frameSize(stream.node);
        stream.where.right = stream.where.left + pixels.width;
        stream.where.bottom = stream.where.top + pixels.height;
      }
      if (!stream.placed) {
        int32_t width = stream.where.right - stream.where.left, height = stream.where.bottom - stream.where.top;
        stream.where = {right, 0, right + width, height};
        right += width;
      }
      streams_.push_back(stream);
    }
    openDevices(layout());
  }

  Point cursorPos() override {
    std::lock_guard lock(mutex_);
    if (std::optional<Point> moved = pointerMoved()) cursor_ = *moved;
    return cursor_;
  }
  void setCursorPos(int32_t x, int32_t y) override {
    if (wlroots_) wlroots_->moveTo({x, y});
    std::lock_guard lock(mutex_);
    // The monitor holding the point, or the nearest.
    const Stream* target = nullptr;
    int64_t best = -1;
    for (const Stream& stream : streams_) {
      int64_t dx = std::max({stream.where.left - x, 0, x - (stream.where.right - 1)});
      int64_t dy = std::max({stream.where.top - y, 0, y - (stream.where.bottom - 1)});
      if (best < 0 || dx * dx + dy * dy < best) best = dx * dx + dy * dy, target = &stream;
    }
    if (!target) return;
    x = std::clamp(x, target->where.left, target->where.right - 1);
    y = std::clamp(y, target->where.top, target->where.bottom - 1);
    cursor_ = {x, y};
    pointerPut(cursor_);
    if (wlroots_) return;
    double stream_x = x - target->where.left, stream_y = y - target->where.top;
    if (session_->pointsInFramePixels()) {
      // A scaled monitor's frames have more pixels than its place in the
      // layout; a tenth of a layout pixel keeps rounding on the right one.
      Size pixels = frames_->frameSize(target->node);
      int32_t width = target->where.right - target->where.left, height = target->where.bottom - target->where.top;
      if (pixels.width > 0 && pixels.width != width) stream_x = (stream_x + 0.1) * pixels.width / width;
      if (pixels.height > 0 && pixels.height != height) stream_y = (stream_y + 0.1) * pixels.height / height;
    }
    session_->pointerTo(target->node, stream_x, stream_y);
  }

  void mouseEvent(uint32_t flags, int32_t data) override {
    static constexpr struct {
      uint32_t flag;
      int32_t code;
      bool down;
    } kButtons[] = {{kMouseLeftDown, BTN_LEFT, true},     {kMouseLeftUp, BTN_LEFT, false},
                    {kMouseRightDown, BTN_RIGHT, true},   {kMouseRightUp, BTN_RIGHT, false},
                    {kMouseMiddleDown, BTN_MIDDLE, true}, {kMouseMiddleUp, BTN_MIDDLE, false}};
    for (const auto& button : kButtons) {
      if (!(flags & button.flag)) continue;
      if (wlroots_) {
        wlroots_->button(static_cast<uint32_t>(button.code), button.down);
      } else {
        session_->button(button.code, button.down);
      }
    }
    if ((flags & kMouseWheel) && data != 0) {
      int32_t notches = std::max(1, std::abs(data) / 120) * (data > 0 ? 1 : -1);
      if (wlroots_) {
        wlroots_->wheel(notches);
      } else {
        session_->wheel(-notches);  // the portal counts down as positive
      }
    }
  }
  void keyEvent(VirtualKey vk, bool up) override { key(VirtualKeyToLinuxKey(vk), !up); }
  int32_t keyState(VirtualKey vk) override {
    if (wlroots_) return vk == kVkCapital && wlroots_->capsLock() ? 1 : 0;
    return x11_ ? x11_->keyState(vk) : 0;
  }
  void prepareTyping(std::u32string_view characters) override {
    if (wlroots_) wlroots_->prepareTyping(characters);
  }
  // The keysyms of the user's layout go as keysyms; the compositor finds
  // their keys. It types no keysym its keymap lacks: such a character is
  // pasted through the clipboard.
  void typeUnicode(char32_t codepoint) override {
    if (wlroots_) return wlroots_->typeCharacter(codepoint);
    xkb_keysym_t keysym = wayland::Keymap::CharacterKeysym(codepoint);
    if (keysym == XKB_KEY_NoSymbol) return;
    if (!keymap_ || keymap_->find(keysym)) {
      session_->keysym(keysym, true);
      session_->keysym(keysym, false);
      return;
    }
    paste(codepoint);
  }

  bool connected() override { return session_->alive() && (!wlroots_ || wlroots_->alive()); }

 private:
  Rect layout() override {
    std::optional<Rect> box;
    for (const Stream& stream : streams_) {
      const Rect& r = stream.where;
      box = box ? Rect{std::min(box->left, r.left), std::min(box->top, r.top), std::max(box->right, r.right),
                       std::max(box->bottom, r.bottom)}
                : r;
    }
    return box.value_or(Rect{});
  }

  BmpImage capture(Rect region) override {
    int32_t width = region.right - region.left, height = region.bottom - region.top;
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768) return {};
    size_t stride = BmpStride(width, 24);
    BmpImage bmp(kBmpHeadersSize + stride * static_cast<size_t>(height), '\0');
    WriteBmpHeaders(bmp.data(), width, height, 24, static_cast<uint32_t>(stride * static_cast<size_t>(height)));
    bool any = false;
    for (const Stream& stream : streams_) {
      const Rect& r = stream.where;
      if (r.right <= region.left || r.left >= region.right || r.bottom <= region.top || r.top >= region.bottom) continue;
      // The wlroots portal's stream sends its first frame only once the
      // screen changes; until then the compositor's own copy stands in.
      if (frames_->frameSize(stream.node).width == 0 && wlroots_ && wlroots_->canCapture()) {
        return wlroots_->capture(region);
      }
      any |= frames_->draw(stream.node, r, region, bmp.data() + kBmpHeadersSize, stride,
                           std::chrono::duration_cast<std::chrono::milliseconds>(kFirstFrame));
    }
    return any ? bmp : BmpImage();
  }

  void key(uint32_t code, bool down) {
    if (code == 0) return;
    if (wlroots_) return wlroots_->key(code, down);
    session_->keycode(static_cast<int32_t>(code), down);
  }

  // Puts `character` on the clipboard, pastes it with Ctrl+V and puts the
  // user's clipboard back once the target had time to read it.
  void paste(char32_t character) {
    std::string utf8;
    AppendUtf8(utf8, character);
    std::string kept = clipboardText();
    setClipboardText(utf8);
    // The compositor asks the new owner what it offers as soon as it
    // learns of it; keys sent before then would paste the old text.
    clipboardAsked(kClipboardTakenMilliseconds);
    key(KEY_LEFTCTRL, true);
    key(KEY_V, true);
    key(KEY_V, false);
    key(KEY_LEFTCTRL, false);
    // The target reads the text when the keys reach it; a compositor's
    // clipboard keeper may read it at once, so no request tells that the
    // target has: the user's text goes back after a while.
    SleepMilliseconds(kPasteMilliseconds);
    setClipboardText(kept);
  }

  std::unique_ptr<Session> session_;
  std::unique_ptr<Frames> frames_;
  std::unique_ptr<wayland::Client> wlroots_;  // input where the portal gives none
  std::unique_ptr<wayland::Keymap> keymap_;   // what the user's layout types
  std::vector<Stream> streams_;
  std::mutex mutex_;
  Point cursor_;
};

}  // namespace

std::unique_ptr<Desktop> OpenDesktop(const DesktopOptions& options, std::string* token, std::string* why_not) {
  std::string ignored;
  std::string& why = why_not ? *why_not : ignored;
  Session::Options asked;
  asked.restore_token = options.restore_token;
  asked.answer_seconds = options.answer_seconds;
  std::unique_ptr<Session> session = Session::Start(asked, &why);
  if (!session) return nullptr;
  std::unique_ptr<wayland::Client> wlroots;
  if (!session->canPoint() || !session->canType()) {
    std::string no_wlroots;
    wlroots = wayland::Client::Open(options.wayland_display, &no_wlroots);
    if (!wlroots || !wlroots->canPoint()) {
      wlroots.reset();
      why = session->remote() ? "桌面门户没有给出键盘和鼠标（未允许远程控制）：键盘鼠标操作无效"
                              : "桌面门户只提供屏幕共享，没有远程控制，合成器也没有 wlroots 的输入协议：键盘鼠标操作无效";
    }
  }
  std::vector<uint32_t> nodes;
  for (const Stream& stream : session->streams()) nodes.push_back(stream.node);
  std::unique_ptr<Frames> frames = Frames::Open(session->pipewireFd(), nodes, &why);
  if (!frames) return nullptr;
  // Monitors without a size in the layout take their frames' size: wait
  // for the first frame of each. Where the compositor's own copy can stand
  // in for a stream without a frame, a moment is given to every stream.
  bool stand_in = wlroots && wlroots->canCapture();
  for (const Stream& stream : session->streams()) {
    if (stream.sized && !stand_in) continue;
    auto deadline = std::chrono::steady_clock::now() + (stream.sized ? kStandInAfter : kFirstFrame);
    while (frames->frameSize(stream.node).width == 0 && std::chrono::steady_clock::now() < deadline) {
      SleepMilliseconds(10);
    }
  }
  if (token) *token = session->restoreToken();
  std::unique_ptr<Desktop> x11;
  if (options.x11_display && *options.x11_display) x11 = x11::OpenDesktop(options.x11_display);
  return std::make_unique<PortalDesktop>(std::move(session), std::move(frames), std::move(wlroots), std::move(x11));
}

}  // namespace quillon::platform::portal
