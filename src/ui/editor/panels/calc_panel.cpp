#include "ui/editor/panels/calc_panel.h"

#include "ui/editor/panels/panel_controls.h"

namespace quillon::ui {

using namespace panel;

CalcPanel::CalcPanel(EditorContext& context, QWidget* parent) : EditorPanel(context, parent) {
  const QStringList operators = {"+", "-", "*", "/"};

  Label(this, "变量:", {6, 8, 32, 20});
  time_ = Edit(this, "编辑框_变量_1", {38, 6, 70, 22});
  Button(this, "取电脑时间", "取电脑时间", {112, 6, 82, 22}, [this] { addRow({"", "取电脑时间", Text(time_)}); });
  Label(this, "转换为秒为单位", {198, 8, 110, 20});

  // "赋值1": target, operator, operand, number.
  Label(this, "变量:", {6, 42, 32, 20});
  target1_ = Edit(this, "编辑框_变量_2_1", {38, 40, 42, 22});
  Label(this, "=变量1:", {82, 42, 50, 20});
  operand1_ = Edit(this, "编辑框_变量_2_2", {132, 40, 42, 22});
  operator1_ = Combo(this, "组合框1", operators, {176, 40, 40, 22});
  number_ = Edit(this, "编辑框_数值", {218, 40, 38, 22});
  Button(this, "赋值1", "赋值1", {260, 40, 50, 22}, [this] {
    addRow({"", "赋值1", Text(target1_), Text(operator1_), Text(operand1_), Text(number_)});
  });

  // "赋值2": target, operand, operator, operand.
  Label(this, "变量:", {6, 74, 32, 20});
  target2_ = Edit(this, "编辑框_变量_3_1", {38, 72, 42, 22});
  Label(this, "=变量1:", {82, 74, 50, 20});
  first2_ = Edit(this, "编辑框_变量_3_2", {132, 72, 42, 22});
  operator2_ = Combo(this, "组合框2", operators, {176, 72, 40, 22});
  Label(this, "变量2:", {82, 100, 50, 20});
  second2_ = Edit(this, "编辑框_变量_3_3", {132, 98, 42, 22});
  Button(this, "赋值2", "赋值2", {260, 98, 50, 22}, [this] {
    addRow({"", "赋值2", Text(target2_), Text(first2_), Text(operator2_), Text(second2_)});
  });

  Label(this, "变量1:", {6, 132, 40, 20});
  left_ = Edit(this, "编辑框_变量_4_1", {46, 130, 60, 22});
  comparator_ = Combo(this, "组合框3", {">", "<", "=", "≠"}, {110, 130, 44, 22});
  by_variable_ = Radio(this, "单选框1", "变量2:", {6, 156, 60, 22});
  right_variable_ = Edit(this, "编辑框_变量_4_2", {70, 156, 58, 22});
  Radio(this, "单选框2", " 数值:", {134, 156, 60, 22});
  right_number_ = Edit(this, "编辑框_变量_4_3", {194, 156, 60, 22});
  by_variable_->setChecked(true);
  Label(this, "成立到书签", {6, 186, 64, 20});
  bookmark_ = Edit(this, "编辑框_条件书签", {70, 184, 100, 22});
  Button(this, "变量对比", "变量对比", {176, 184, 80, 22}, [this] { addComparison(); });
}

void CalcPanel::addComparison() {
  bool variable = by_variable_->isChecked();
  addRow({"", "变量对比", Text(left_), Text(comparator_), Text(variable ? right_variable_ : right_number_),
          Text(bookmark_), variable ? "变量" : "数值"});
}

}  // namespace quillon::ui
