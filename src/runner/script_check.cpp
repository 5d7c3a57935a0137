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
std::vector<std::string> JumpTargets(const RowView& row) {
  std::string_view command = row[kCommandColumn];
  auto p = [&](int n) { return std::string(row[static_cast<size_t>(ParamColumn(n))]); };
  std::vector<std::string> targets;
  if (command == "跳到书签") targets.push_back(p(1));
  if (command == "累加判断" || command == "变量判断" || command == "变量对比") targets.push_back(p(4));
  if (command == "找图" || command == "找色" || command == "多点找色" || command == "找字") {
    for (int n : {3, 4}) {
      FindAction action = ParseFindAction(p(n));
      if (action.kind == FindAction::Kind::Bookmark) targets.push_back(std::move(action.bookmark));
    }
  }
  return targets;
}

// The variables a row reads and sets.
void Variables(const RowView& row, std::vector<std::string_view>& reads, std::vector<std::string_view>& sets) {
  std::string_view c = row[kCommandColumn];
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

std::set<std::string, std::less<>> ScriptVariables(const PackedRows& rows) {
  std::set<std::string, std::less<>> names;
  std::vector<std::string_view> reads, sets;
  for (size_t i = 0; i < rows.size(); ++i) {
    reads.clear(), sets.clear();
    Variables(rows.view(i), reads, sets);
    names.insert(reads.begin(), reads.end());
    names.insert(sets.begin(), sets.end());
  }
  return names;
}

void CheckScript(const PackedRows& rows, const std::filesystem::path& data_folder,
                 const std::function<bool(Finding)>& found, const StopCheck& stop) {
  size_t n = rows.size();
  StopPoll stopped(stop, 4096);
  std::map<std::string, int, std::less<>> bookmarks;  // lower-case name → first row
  std::set<std::string, std::less<>> set_anywhere;
  std::vector<std::string_view> reads, sets;
  for (size_t i = 0; i < n; ++i) {
    if (stopped()) return;
    RowView row = rows.view(i);
    if (!row[kBookmarkColumn].empty()) bookmarks.emplace(Lower(row[kBookmarkColumn]), static_cast<int>(i));
    reads.clear(), sets.clear();
    Variables(row, reads, sets);
    set_anywhere.insert(sets.begin(), sets.end());
  }
  // A script names few files, often many times.
  std::map<std::string, bool, std::less<>> files;
  for (size_t i = 0; i < n; ++i) {
    if (stopped()) return;
    RowView row = rows.view(i);
    int at = static_cast<int>(i);
    bool going = true;
    auto add = [&](std::string text) { going = going && found({at, std::move(text)}); };
    if (!row[kBookmarkColumn].empty()) {
      int first = bookmarks.find(Lower(row[kBookmarkColumn]))->second;
      if (first != at) {
        add("书签「" + std::string(row[kBookmarkColumn]) + "」重复：第" + std::to_string(first + 1) +
            "行已有同名书签，跳转只会到达那一行");
      }
    }
    std::string_view command = row[kCommandColumn];
    auto p = [&](int k) { return row[static_cast<size_t>(ParamColumn(k))]; };
    if (command.empty()) {
      if (!going) return;
      continue;
    }
    if (std::find(kCommandNames.begin(), kCommandNames.end(), command) == kCommandNames.end()) {
      add("未知指令「" + std::string(command) + "」，这一行什么也不做");
      if (!going) return;
      continue;
    }
    for (const std::string& target : JumpTargets(row)) {
      if (!target.empty() && !bookmarks.contains(Lower(target))) add("跳转到不存在的书签「" + target + "」");
    }
    auto file = [&](std::string_view name, const char* what) {
      auto known = files.find(name);
      if (known == files.end()) known = files.emplace(std::string(name), IsRegularFile(data_folder / name)).first;
      if (!known->second) add(std::string(what) + "「" + std::string(name) + "」不在data文件夹内");
    };
    auto shape = [&](bool ok, std::string_view text) {
      if (!ok) add("参数格式不对「" + std::string(text) + "」，这一行总是按失败处理");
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
      add("范围格式不对「" + std::string(p(3)) + "」，这一行会写「范围出错」");
    }
    reads.clear(), sets.clear();
    Variables(row, reads, sets);
    std::set<std::string_view> said;
    for (std::string_view name : reads) {
      if (!set_anywhere.contains(name) && said.insert(name).second) {
        add("变量「" + std::string(name) + "」没有任何一行给它赋值，读到的总是空");
      }
    }
    if (!going) return;
  }
}

std::vector<Finding> CheckScript(const PackedRows& rows, const std::filesystem::path& data_folder) {
  std::vector<Finding> findings;
  CheckScript(rows, data_folder, [&](Finding finding) {
    findings.push_back(std::move(finding));
    return true;
  });
  return findings;
}

std::vector<Finding> CheckScript(const std::vector<ScriptRow>& rows, const std::filesystem::path& data_folder) {
  PackedRows packed;
  for (const ScriptRow& row : rows) packed.push_back(row);
  return CheckScript(packed, data_folder);
}

void BackgroundCheck::start(PackedRows rows, std::filesystem::path data_folder, size_t kept,
                            std::function<void(Result)> done) {
  cancel();
  stop_.store(false, std::memory_order_relaxed);
  thread_ = std::thread([this, rows = std::move(rows), data_folder = std::move(data_folder), kept,
                         done = std::move(done)] {
    Result result;
    auto stopped = [this] { return stop_.load(std::memory_order_relaxed); };
    CheckScript(
        rows, data_folder,
        [&](Finding finding) {
          if (result.first.size() < kept) result.first.push_back(std::move(finding));
          ++result.total;
          return true;
        },
        stopped);
    if (!stop_.load(std::memory_order_relaxed)) done(std::move(result));
  });
}

void BackgroundCheck::cancel() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

std::string FindingLine(const Finding& finding) {
  return "row " + std::to_string(int64_t{finding.row} + 1) + ": " + finding.text;
}

std::string ChineseFindingLine(const Finding& finding) {
  return "第" + std::to_string(int64_t{finding.row} + 1) + "行：" + finding.text;
}

}  // namespace quillon
