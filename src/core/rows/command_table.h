#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillon {

// A command's handler: takes the index of the row to execute and returns
// the row to execute next, or -1 to go on with the row after it.
using CommandHandler = std::function<int32_t(int32_t row)>;

// The 35 command names, in the order the table is filled.
inline constexpr std::array<std::string_view, 35> kCommandNames = {
    "鼠标移动", "相对移动", "相对随机", "鼠标动作", "键盘", "找图", "等待",
    "跳到书签", "累加判断", "DD驱动", "变量赋值", "变量判断", "变量置剪辑版", "字符输入",
    "DD字符输入", "字符输入2", "天使", "大漠", "正常鼠键", "大漠字符输入", "天使字符输入",
    "跳回原位", "绑定字库", "置字库", "找字", "取电脑时间", "赋值1", "赋值2",
    "变量对比", "轨迹移动", "找色", "多点找色", "全局延时", "次时代载入", "次时代识别",
};

// Command name (exact, byte for byte) to handler. Filled once before any run
// starts and only read afterwards, so lookups need no lock.
class CommandTable {
 public:
  // A name that is already registered keeps its first handler.
  void add(std::string_view name, CommandHandler handler);
  const CommandHandler* lookup(std::string_view name) const;
  // The registered names in registration order.
  const std::vector<std::string>& names() const { return names_; }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, CommandHandler, Hash, std::equal_to<>> handlers_;
  std::vector<std::string> names_;
};

}  // namespace quillon
