#include "runner/script_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "support/rows_text.h"
#include "support/temp_folder.h"

namespace quillon {
namespace {

using testing::Row;

std::vector<std::string> Lines(const std::vector<Finding>& findings) {
  std::vector<std::string> lines;
  for (const Finding& f : findings) lines.push_back(FindingLine(f));
  return lines;
}

TEST(ScriptCheck, FindsWhatWouldGoWrong) {
  testing::TempFolder project;
  std::filesystem::create_directories(project / "data");
  std::ofstream(project / "data" / "there.bmp") << "x";
  std::vector<ScriptRow> rows = {
      Row({"Loop"}),                                                         // 1
      Row({"", "变量赋值", "a", "1"}),                                       // 2
      Row({"", "跳到书签", "LOOP"}),                                         // 3: any letter case
      Row({"", "跳到书签", "nowhere"}),                                      // 4
      Row({"", "鼠标移动 "}),                                                // 5: unknown
      Row({"loop"}),                                                         // 6: twice
      Row({"", "找图", "there.bmp", "B90-0,0,0,0", "书签:end", "书签:loop"}),  // 7: end missing
      Row({"", "找图", "gone.bmp", "B90-0,0,0"}),                            // 8: file and shape
      Row({"", "变量判断", "b", "=", "1", "loop"}),                          // 9: b never set
      Row({"", "赋值1", "c", "+", "a", "1"}),                                // 10: clean
      Row({"", "找字", "x", "100|c|0,0,0,0"}),                               // 11
      Row({"", "次时代识别", "c", "r", "1,2"}),                              // 12
      Row({"", "变量对比", "a", ">", "5", "", "数值"}),                      // 13: a number is no variable
  };
  EXPECT_EQ(Lines(CheckScript(rows, project / "data")), (std::vector<std::string>{
                "row 4: 跳转到不存在的书签「nowhere」",
                "row 5: 未知指令「鼠标移动 」，这一行什么也不做",
                "row 6: 书签「loop」重复：第1行已有同名书签，跳转只会到达那一行",
                "row 7: 跳转到不存在的书签「end」",
                "row 8: 图片「gone.bmp」不在data文件夹内",
                "row 8: 参数格式不对「B90-0,0,0」，这一行总是按失败处理",
                "row 9: 变量「b」没有任何一行给它赋值，读到的总是空",
                "row 11: 参数格式不对「100|c|0,0,0,0」，这一行总是按失败处理",
                "row 12: 范围格式不对「1,2」，这一行会写「范围出错」",
            }));
  EXPECT_TRUE(CheckScript(PackedRows(), project / "data").empty());
}

TEST(ScriptCheck, InTheBackgroundKeepsTheFirstFindingsAndCountsAll) {
  PackedRows rows;
  for (int i = 0; i < 1000; ++i) rows.push_back(Row({"", "未知"}));
  BackgroundCheck check;
  std::promise<BackgroundCheck::Result> result;
  check.start(rows, "/nowhere", 3, [&](BackgroundCheck::Result r) { result.set_value(std::move(r)); });
  BackgroundCheck::Result got = result.get_future().get();
  EXPECT_EQ(Lines(got.first), (std::vector<std::string>{"row 1: 未知指令「未知」，这一行什么也不做",
                                                        "row 2: 未知指令「未知」，这一行什么也不做",
                                                        "row 3: 未知指令「未知」，这一行什么也不做"}));
  EXPECT_EQ(got.total, 1000u);
}

}  // namespace
}  // namespace quillon
