#pragma once

// What the benchmark programs share: medians, timing, and dialogs that
// answer nothing.

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/project/dialogs.h"

namespace quillon::bench {

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The time `work` takes, in milliseconds.
inline double Ms(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

class SilentDialogs : public Dialogs {
 public:
  bool askYesNo(std::string_view, std::string_view) override { return false; }
  std::optional<std::string> askText(std::string_view, std::string_view) override { return std::nullopt; }
  std::string chooseFolder(std::string_view, std::string_view) override { return {}; }

 protected:
  void showMessage(std::string_view, std::string_view) override {}
};

}  // namespace quillon::bench
