#include "ui/editor/panels/flow_panel.h"

#include <QGroupBox>

#include "core/project/dialogs.h"
#include "core/rows/params.h"
#include "core/rows/row_store.h"
#include "ui/editor/panels/panel_controls.h"

namespace quillon::ui {

using namespace panel;

FlowPanel::FlowPanel(EditorContext& context, QWidget* parent) : EditorPanel(context, parent) {
  Label(this, "等待时长", {8, 8, 56, 20});
  wait_ = Edit(this, "编辑框_等待", {66, 6, 60, 22});
  unit_ = Combo(this, "组合框_时间单位", {"毫秒", "秒", "分钟"}, {130, 6, 62, 22});
  Button(this, "等待", "等待", {196, 6, 60, 22}, [this] { addWait(); });

  Label(this, "书签", {8, 36, 56, 20});
  bookmark_ = Edit(this, "编辑框_置书签", {66, 34, 126, 22});
  Button(this, "书签", "书签", {196, 34, 60, 22}, [this] { addBookmark(); });

  Label(this, "指向的书签", {8, 64, 64, 20});
  jump_target_ = Edit(this, "编辑框_到书签", {74, 62, 118, 22});
  Button(this, "跳到书签", "跳到书签", {196, 62, 60, 22}, [this] { addJump(); });
  Button(this, "跳回原位", "跳回原位", {258, 62, 54, 22}, [this] { addJumpBack(); });

  auto* counter = Named(new QGroupBox(this), "累加判断", {4, 92, 307, 128});
  Label(counter, "目标数值", {8, 18, 52, 20});
  target_ = Edit(counter, "编辑框_目标数值", {62, 16, 60, 22});
  Label(counter, "条件", {132, 18, 28, 20});
  equal_ = Radio(counter, "单选框_累加_等于", "=", {162, 16, 40, 22});
  greater_ = Radio(counter, "单选框_累加_大于", ">", {204, 16, 40, 22});
  Radio(counter, "单选框_累加_小于", "<", {246, 16, 40, 22});
  reset_ = Check(counter, "选择框_达标清零", "条件成立累加值是否清零", {8, 44, 220, 22});
  Label(counter, "条件成立到书签", {8, 74, 90, 20});
  counter_bookmark_ = Edit(counter, "编辑框_条件书签", {100, 72, 100, 22});
  Button(counter, "执行次数判断", "执行次数判断", {204, 72, 98, 24}, [this] { addCounter(); });
}

void FlowPanel::addWait() {
  // A wait of nothing (0, negative, not a number) is not worth a row.
  std::string amount = Text(wait_);
  if (ParseInt(amount) <= 0) {
    context_.session.dialogs().message("提示", "请填写等待时长（大于 0 的数）");
    return;
  }
  addRow({"", "等待", amount, Text(unit_)});
}

void FlowPanel::addBookmark() {
  // Two bookmarks of one name (in any letter case) would make the jumps to
  // it land on the upper one only.
  std::string name = Text(bookmark_);
  if (FindBookmark(context_.session.rows(), name) != -1) {
    context_.session.dialogs().message("错误", "该书签已存在!\r\n" + name);
    return;
  }
  addRow({name});
}

void FlowPanel::addJump() { addRow({"", "跳到书签", Text(jump_target_)}); }

void FlowPanel::addJumpBack() { addRow({"", "跳回原位"}); }

void FlowPanel::addCounter() {
  std::string target = Text(target_);
  const char* comparator = equal_->isChecked() ? "=" : greater_->isChecked() ? ">" : "<";
  addRow({"", "累加判断", target.empty() ? "0" : target, comparator, reset_->isChecked() ? kTrue : kFalse,
          Text(counter_bookmark_)});
}

}  // namespace quillon::ui
