#include "platform/fake/fake_desktop.h"

#include <algorithm>
#include <cstdio>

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

void FakeDesktop::postMessage(WindowHandle window, uint32_t message, uint64_t wparam, int64_t lparam) {
  record("post " + std::to_string(window) + " " + Hex(message) + " " + Hex(wparam) + " " +
         Hex(static_cast<uint32_t>(lparam)));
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
