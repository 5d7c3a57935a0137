#include "runner/script_check.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/rows/command_table.h"
#include "core/rows/row_texts.h"
#include "core/text/ascii.h"
#include "core/text/file_io.h"

namespace quillon {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

// Where a row names a bookmark it may jump to.
std::vector<std::string> JumpTargets(const ScriptRow& row) {
  const std::string& command = row[kCommandColumn];
  auto p = [&](int n) { return row[static_cast<size_t>(ParamColumn(n))]; };
  std::vector<std::string> targets;
  if (command == "跳到书签") targets.push_back(p(1));
  if (command == "累加判断" || command == "变量判断" || command == "变量对比") targets.push_back(p(4));
  if (command == "找图" || command == "找色" || command == "多点找色" || command == "找字") {
    for (int n : {3, 4}) {
      FindAction action = ParseFindAction(p(n));
      if (action.kind == FindAction::Kind::Bookmark) targets.push_back(action.bookmark);
    }
  }
  return targets;
}

// The variables a row reads and sets.
void Variables(const ScriptRow& row, std::vector<std::string>& reads, std::vector<std::string>& sets) {
  const std::string& c = row[kCommandColumn];
  auto p = [&](int n) { return row[static_cast<size_t>(ParamColumn(n))]; };
  if (c == "变量赋值" || c == "取电脑时间" || c == "赋值1" || c == "赋值2") sets.push_back(p(1));
  if (c == "次时代载入") sets.push_back(p(3));
  if (c == "次时代识别") sets.push_back(p(2));
  if (c == "变量判断" || c == "变量置剪辑版" || c == "字符输入" || c == "字符输入2" || c == "DD字符输入" ||
      c == "天使字符输入" || c == "大漠字符输入" || c == "次时代识别") {
    reads.push_back(p(1));
  }
  if (c == "赋值1") reads.push_back(p(3));
  if (c == "赋值2") reads.push_back(p(2)), reads.push_back(p(4));
  if (c == "变量对比") {
    reads.push_back(p(1));
    if (p(5) != "数值") reads.push_back(p(3));
  }
}

}  // namespace

std::vector<Finding> CheckScript(const std::vector<ScriptRow>& rows, const std::filesystem::path& data_folder) {
  std::vector<Finding> findings;
  std::map<std::string, int> bookmarks;  // lower-case name → first row
  std::set<std::string> set_anywhere;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const ScriptRow& row = rows[static_cast<size_t>(i)];
    if (!row[kBookmarkColumn].empty()) {
      std::string key = Lower(row[kBookmarkColumn]);
      if (!bookmarks.emplace(key, i).second) {
        findings.push_back({i, "书签「" + row[kBookmarkColumn] + "」重复：第" +
                                   std::to_string(bookmarks[key] + 1) + "行已有同名书签，跳转只会到达那一行"});
      }
    }
    std::vector<std::string> reads, sets;
    Variables(row, reads, sets);
    set_anywhere.insert(sets.begin(), sets.end());
  }
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const ScriptRow& row = rows[static_cast<size_t>(i)];
    const std::string& command = row[kCommandColumn];
    auto p = [&](int n) { return row[static_cast<size_t>(ParamColumn(n))]; };
    auto add = [&](std::string text) { findings.push_back({i, std::move(text)}); };
    if (command.empty()) continue;
    if (std::find(kCommandNames.begin(), kCommandNames.end(), command) == kCommandNames.end()) {
      add("未知指令「" + command + "」，这一行什么也不做");
      continue;
    }
    for (const std::string& target : JumpTargets(row)) {
      if (!target.empty() && !bookmarks.contains(Lower(target))) add("跳转到不存在的书签「" + target + "」");
    }
    auto file = [&](const std::string& name, const char* what) {
      if (!IsRegularFile(data_folder / name)) add(std::string(what) + "「" + name + "」不在data文件夹内");
    };
    auto shape = [&](bool ok, const std::string& text) {
      if (!ok) add("参数格式不对「" + text + "」，这一行总是按失败处理");
    };
    if (command == "找图") {
      file(p(1), "图片");
      shape(ParsePictureQuery(p(2)).has_value(), p(2));
    } else if (command == "找色" || command == "多点找色") {
      shape(ParseColourQuery(p(2)).has_value(), p(2));
    } else if (command == "找字") {
      shape(ParseTextQuery(p(2)).has_value(), p(2));
    } else if (command == "绑定字库") {
      file(p(1), "字库");
    } else if (command == "次时代载入") {
      file(p(1), "识别库");
    } else if (command == "次时代识别" && p(3) != "0,0,0,0" && !ParseSearchRange(p(3))) {
      add("范围格式不对「" + p(3) + "」，这一行会写「范围出错」");
    }
    std::vector<std::string> reads, sets;
    Variables(row, reads, sets);
    std::set<std::string> said;
    for (const std::string& name : reads) {
      if (!set_anywhere.contains(name) && said.insert(name).second) {
        add("变量「" + name + "」没有任何一行给它赋值，读到的总是空");
      }
    }
  }
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) { return a.row < b.row; });
  return findings;
}

std::string FindingLine(const Finding& finding) {
  return "row " + std::to_string(int64_t{finding.row} + 1) + ": " + finding.text;
}

}  // namespace quillon
