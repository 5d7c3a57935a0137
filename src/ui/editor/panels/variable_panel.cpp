#include "ui/editor/panels/variable_panel.h"

#include "ui/editor/panels/panel_controls.h"

namespace quillon::ui {

using namespace panel;

VariablePanel::VariablePanel(EditorContext& context, QWidget* parent) : EditorPanel(context, parent) {
  const struct {
    const char* text;
    const char* command;
    QRect at;
  } switches[] = {{"鼠键DD驱动", "DD驱动", {6, 6, 80, 24}},
                  {"天使", "天使", {90, 6, 66, 24}},
                  {"大漠", "大漠", {160, 6, 66, 24}},
                  {"正常鼠键", "正常鼠键", {230, 6, 78, 24}}};
  for (const auto& s : switches) {
    std::string command = s.command;
    Button(this, s.text, s.text, s.at, [this, command] { addRow({"", command}); });
  }

  Label(this, "延时[毫秒]", {8, 40, 64, 20});
  delay_ = Edit(this, "编辑框1", {74, 38, 60, 22});
  Button(this, "全局延时", "全局延时", {138, 38, 70, 22}, [this] { addRow({"", "全局延时", Text(delay_)}); });
  Label(this, "每执行一行延迟多久后执行下一行", {8, 62, 300, 18});

  Label(this, "变量:", {8, 88, 34, 20});
  assigned_ = Edit(this, "编辑框_变量1", {42, 86, 72, 22});
  value_ = Combo(this, "组合框_变量值", {"#取剪辑版"}, {118, 86, 110, 22}, true);
  Button(this, "赋值", "赋值", {232, 86, 60, 22},
         [this] { addRow({"", "变量赋值", Text(assigned_), Text(value_)}); });

  Label(this, "变量:", {8, 116, 34, 20});
  tested_ = Edit(this, "编辑框_变量2", {42, 114, 72, 22});
  condition_ = Combo(this, "组合框_条件", {"=", "≠"}, {118, 114, 44, 22});
  compared_ = Edit(this, "编辑框_条件内容", {166, 114, 62, 22});
  Label(this, "条件成立到书签:", {8, 142, 96, 20});
  bookmark_ = Edit(this, "编辑框_条件书签", {106, 140, 122, 22});
  Button(this, "判断", "判断", {232, 140, 60, 22}, [this] {
    addRow({"", "变量判断", Text(tested_), Text(condition_), Text(compared_), Text(bookmark_)});
  });

  Label(this, "变量:", {8, 176, 34, 20});
  copied_ = Edit(this, "编辑框_变量3", {42, 174, 72, 22});
  Button(this, "变量内容置到剪辑版", "变量内容置到剪辑版", {118, 174, 140, 22},
         [this] { addRow({"", "变量置剪辑版", Text(copied_)}); });
}

}  // namespace quillon::ui
