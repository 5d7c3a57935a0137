#pragma once

#include <array>
#include <string>

namespace quillon {

// The eight text columns of a script row, as the script list titles them.
inline constexpr int kColumnCount = 8;
enum Column : int {
  kBookmarkColumn = 0,  // "书签"
  kCommandColumn = 1,   // "指令"
  kParam1Column = 2,    // "参数1" .. "参数4" are columns 2 to 5
  kParam5Column = 6,    // "参数5": the background marker "真" and the like
  kOutputColumn = 7,    // "累加值": written by the runner
};

inline constexpr const char* kColumnTitles[kColumnCount] = {"书签",  "指令",  "参数1", "参数2",
                                                             "参数3", "参数4", "参数5", "累加值"};

using ScriptRow = std::array<std::string, kColumnCount>;

// Column of parameter n (1 to 5).
constexpr int ParamColumn(int n) { return kParam1Column + n - 1; }

inline constexpr const char* kTrue = "真";
inline constexpr const char* kFalse = "假";

}  // namespace quillon
