#pragma once

// What the benchmark programs share: medians, timing, memory, rows of the
// kinds the editor writes, and dialogs that answer nothing.

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/project/dialogs.h"
#include "core/rows/script_row.h"

namespace quillon::bench {

// The memory this process holds now, in kilobytes, what is free not
// counted.
inline long ResidentKilobytes() {
  malloc_trim(0);
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Rows of the kinds the editor writes, numbered so that no two are alike.
inline std::vector<ScriptRow> MakeRows(size_t count) {
  std::vector<ScriptRow> rows;
  rows.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    std::string n = std::to_string(i % 1000);
    switch (i % 8) {
      case 0: rows.push_back({"标记" + n}); break;
      case 1: rows.push_back({"", "鼠标移动", n, std::to_string(i % 768)}); break;
      case 2: rows.push_back({"", "鼠标动作", "左键", "单击"}); break;
      case 3: rows.push_back({"", "等待", n, "毫秒"}); break;
      case 4: rows.push_back({"", "键盘", "A键", "单击", "无"}); break;
      case 5:
        rows.push_back({"", "找图", "6f1ed002ab5595859014ebf0951522d9.bmp", "B90-0,0,0,0", "鼠标:左键单击;偏移:5,5;",
                        "书签:标记" + n});
        break;
      case 6: rows.push_back({"", "字符输入", "你好 world " + n}); break;
      default: rows.push_back({"", "跳到书签", "标记" + n}); break;
    }
  }
  return rows;
}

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
