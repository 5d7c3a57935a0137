#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace quillon::testing {

// Polls the condition until it holds, for at most `timeout`; whether it
// came to hold. For waiting on another thread or process: never a fixed
// sleep in its place.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace quillon::testing
