#include "ui/editor/panel_table.h"

namespace quillon::ui {

const PanelTable& EditorPanels() {
  // A node whose panel is not built yet has no factory: the editor shows
  // nothing for it, and the panel table's test lists it.
  static const PanelTable table = {
      {"鼠标", "前台", "MousePanel", {}},
      {"鼠标", "后台", "MousePanel", {}},
      {"键盘", "前台", "KeyboardPanel", {}},
      {"键盘", "后台", "KeyboardPanel", {}},
      {"找图", "前台", "PicturePanel", {}},
      {"找图", "后台", "PicturePanel", {}},
      {"功能", "功能1", "FlowPanel", {}},
      {"功能", "功能2", "VariablePanel", {}},
      {"功能", "功能3", "CalcPanel", {}},
      {"大漠", "找图_前台", "DmPicturePanel", {}},
      {"大漠", "找字_前台", "DmTextPanel", {}},
      {"大漠", "找色_前台", "DmColourPanel", {}},
      {"大漠", "多点找色_前台", "DmMultiColourPanel", {}},
      {"大漠", "字库", "DmFontPanel", {}},
      {"识字", "次时代", "CharRecogPanel", {}},
  };
  return table;
}

}  // namespace quillon::ui
