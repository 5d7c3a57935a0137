#include "platform/fake/fake_desktop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/null/null_desktop.h"

namespace quillon::platform {
namespace {

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

void FakeDesktop::record(std::string what) {
  std::lock_guard lock(mutex_);
  calls_.push_back({std::chrono::steady_clock::now(), std::move(what)});
}

void FakeDesktop::addWindow(WindowHandle handle, Window window) {
  std::lock_guard lock(mutex_);
  windows_[handle] = std::move(window);
  z_order_.erase(std::remove(z_order_.begin(), z_order_.end(), handle), z_order_.end());
  z_order_.push_back(handle);
}

void FakeDesktop::closeWindow(WindowHandle handle) {
  std::lock_guard lock(mutex_);
  windows_.erase(handle);
  z_order_.erase(std::remove(z_order_.begin(), z_order_.end(), handle), z_order_.end());
}

void FakeDesktop::setScreenSize(Size size) {
  std::lock_guard lock(mutex_);
  screen_ = size;
}

void FakeDesktop::setCapsLock(bool on) {
  std::lock_guard lock(mutex_);
  caps_lock_ = on;
}

Point FakeDesktop::cursorPos() {
  std::lock_guard lock(mutex_);
  return cursor_;
}

void FakeDesktop::setCursorPos(int32_t x, int32_t y) {
  record("setCursorPos " + std::to_string(x) + "," + std::to_string(y));
  std::lock_guard lock(mutex_);
  cursor_ = {x, y};
}

Size FakeDesktop::screenSize() {
  std::lock_guard lock(mutex_);
  return screen_;
}

void FakeDesktop::mouseEvent(uint32_t flags, int32_t data) {
  record("mouseEvent " + Hex(flags) + " " + std::to_string(data));
}

void FakeDesktop::keyEvent(int32_t vk, bool up) {
  record("keyEvent " + std::to_string(vk) + (up ? " up" : " down"));
  std::lock_guard lock(mutex_);
  if (up) {
    held_.erase(vk);
  } else {
    if (vk == 20 && !held_.count(vk)) caps_lock_ = !caps_lock_;
    held_.insert(vk);
  }
}

int32_t FakeDesktop::keyState(int32_t vk) {
  std::lock_guard lock(mutex_);
  int32_t state = held_.count(vk) ? 0x8000 : 0;
  if (vk == 20 && caps_lock_) state |= 1;
  return state;
}

void FakeDesktop::typeUnicode(char32_t codepoint) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codepoint));
  record(std::string("typeUnicode ") + text);
}

bool FakeDesktop::isWindow(WindowHandle window) {
  std::lock_guard lock(mutex_);
  return windows_.count(window) > 0;
}

std::optional<Rect> FakeDesktop::windowRect(WindowHandle window) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  if (it == windows_.end()) return std::nullopt;
  return it->second.frame;
}

Point FakeDesktop::clientToScreen(WindowHandle window, Point point) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  if (it == windows_.end()) return point;
  return {it->second.client_origin.x + point.x, it->second.client_origin.y + point.y};
}

WindowHandle FakeDesktop::windowFromPoint(Point point) {
  std::lock_guard lock(mutex_);
  for (auto it = z_order_.rbegin(); it != z_order_.rend(); ++it) {
    const Rect& r = windows_[*it].frame;
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) return *it;
  }
  return kDesktopWindow;
}

std::string FakeDesktop::windowText(WindowHandle window) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  return it == windows_.end() ? std::string() : it->second.text;
}

std::string FakeDesktop::className(WindowHandle window) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  return it == windows_.end() ? std::string() : it->second.class_name;
}

void FakeDesktop::setScreenImage(BmpImage image) {
  std::lock_guard lock(mutex_);
  screen_image_ = std::move(image);
}

void FakeDesktop::setScreenFallbackImage(BmpImage image) {
  std::lock_guard lock(mutex_);
  screen_fallback_image_ = std::move(image);
}

BmpImage FakeDesktop::captureScreen() {
  record("captureScreen");
  std::lock_guard lock(mutex_);
  return screen_image_;
}

namespace {

// The part of a 24-bit screen image under a rectangle, black off the screen.
BmpImage Cut(const BmpImage& screen, Rect r) {
  if (screen.size() < kBmpHeadersSize || r.right <= r.left || r.bottom <= r.top) return {};
  int32_t sw = static_cast<int32_t>(ReadLe32(screen.data() + 18)), sh = static_cast<int32_t>(ReadLe32(screen.data() + 22));
  size_t offset = ReadLe32(screen.data() + 10), sstride = BmpStride(sw, 24);
  int32_t w = r.right - r.left, h = r.bottom - r.top;
  size_t stride = BmpStride(w, 24);
  BmpImage out(kBmpHeadersSize + stride * static_cast<size_t>(h), '\0');
  WriteBmpHeaders(out.data(), w, h, 24, static_cast<uint32_t>(stride * static_cast<size_t>(h)));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      int32_t X = r.left + x, Y = r.top + y;
      if (X < 0 || Y < 0 || X >= sw || Y >= sh) continue;
      std::memcpy(out.data() + kBmpHeadersSize + static_cast<size_t>(h - 1 - y) * stride + static_cast<size_t>(x) * 3,
                  screen.data() + offset + static_cast<size_t>(sh - 1 - Y) * sstride + static_cast<size_t>(X) * 3, 3);
    }
  }
  return out;
}

}  // namespace

BmpImage FakeDesktop::captureWindow(WindowHandle window) {
  record("captureWindow " + std::to_string(window));
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  if (it == windows_.end()) return {};
  return Cut(screen_image_, it->second.frame);
}

BmpImage FakeDesktop::screenCaptureFallback(int32_t width, int32_t height, int bits) {
  record("screenCaptureFallback " + std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(bits));
  std::lock_guard lock(mutex_);
  return screen_fallback_image_;
}

BmpImage FakeDesktop::windowCaptureFallback(WindowHandle window) {
  record("windowCaptureFallback " + std::to_string(window));
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  return it == windows_.end() ? BmpImage() : it->second.own_pixels;
}

void FakeDesktop::postMessage(WindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam) {
  record("post " + std::to_string(window) + " " + Hex(message) + " " + Hex(wparam) + " " +
         Hex(static_cast<uint32_t>(lparam)));
}

bool FakeDesktop::registerHotkey(int id, int32_t vk, std::function<void(int)> fired) {
  record("registerHotkey " + std::to_string(id) + " " + std::to_string(vk));
  std::lock_guard lock(mutex_);
  if (taken_hotkeys.count(vk)) return false;
  hotkeys_[vk] = {id, std::move(fired)};
  return true;
}

bool FakeDesktop::pressHotkey(int32_t vk) {
  std::pair<int, std::function<void(int)>> hotkey;
  {
    std::lock_guard lock(mutex_);
    auto it = hotkeys_.find(vk);
    if (it == hotkeys_.end()) return false;
    hotkey = it->second;
  }
  hotkey.second(hotkey.first);
  return true;
}

void FakeDesktop::pumpingWait(int ms) {
  record("wait " + std::to_string(ms));
  if (real_waits) SleepMilliseconds(ms);
}

std::string FakeDesktop::clipboardText() {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

void FakeDesktop::setClipboardText(std::string_view text) {
  record("clipboard " + std::string(text));
  std::lock_guard lock(mutex_);
  clipboard_.assign(text);
}

std::vector<FakeDesktop::Call> FakeDesktop::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<std::string> FakeDesktop::log(std::string_view prefix) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const Call& call : calls_) {
    if (call.what.compare(0, prefix.size(), prefix) == 0) out.push_back(call.what);
  }
  return out;
}

void FakeDesktop::clearLog() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace quillon::platform
