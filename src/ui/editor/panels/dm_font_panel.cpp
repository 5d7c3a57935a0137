#include "ui/editor/panels/dm_font_panel.h"

#include "core/project/dialogs.h"
#include "core/project/workspace.h"
#include "core/rows/params.h"
#include "core/text/file_io.h"
#include "ui/editor/panels/panel_controls.h"

namespace quillon::ui {

using namespace panel;

DmFontPanel::DmFontPanel(EditorContext& context, QWidget* parent) : EditorPanel(context, parent) {
  Label(this, "字库名", {8, 12, 50, 20});
  file_ = Edit(this, "编辑框_文件名", {60, 10, 160, 22});
  Label(this, "字库id", {8, 40, 50, 20});
  slot_ = Edit(this, "编辑框_ID", {60, 38, 60, 22}, "0");
  Button(this, "绑定字库", "绑定字库", {130, 37, 90, 24}, [this] { addBind(); });
  Label(this, "字库id", {8, 84, 50, 20});
  use_slot_ = Edit(this, "编辑框_ID_1", {60, 82, 60, 22}, "0");
  Button(this, "置当前字库", "置当前字库", {130, 81, 90, 24}, [this] { addUse(); });
  auto* help = Named(new QLabel(QStringLiteral("字库文件放在项目的data文件夹内，用 quillon-font 制作：\n"
                                               "从截图切出，或用已安装的字体生成（见 docs/font-library.md）。"),
                                this),
                     "透明标签_字库说明", {8, 130, 300, 60});
  help->setWordWrap(true);
}

bool DmFontPanel::isSlot(const QLineEdit* box) {
  int32_t slot = ParseInt(Text(box));
  if (slot >= 0 && slot <= 9) return true;
  context_.session.dialogs().message("", "字库的序号,取值为0-9,目前最多支持10个字库");
  return false;
}

void DmFontPanel::addBind() {
  std::string name = Text(file_);
  if (!IsRegularFile(context_.session.workspace().dataFolder() / name)) {
    context_.session.dialogs().message("", "项目目录下data文件夹内不存在该字库！\r\n请将字库放于data文件夹内！");
    return;
  }
  if (!isSlot(slot_)) return;
  // The slot as typed: the row reads it as a number when it runs.
  addRow({"", "绑定字库", name, Text(slot_)});
}

void DmFontPanel::addUse() {
  if (!isSlot(use_slot_)) return;
  addRow({"", "置字库", std::to_string(ParseInt(Text(use_slot_)))});
}

}  // namespace quillon::ui
