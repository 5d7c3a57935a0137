#include "ui/editor/panel_table.h"

#include "core/editing/editing.h"
#include "core/project/dialogs.h"
#include "core/project/script_file.h"
#include "core/rows/row_store.h"
#include "ui/editor/panels/calc_panel.h"
#include "ui/editor/panels/char_recog_panel.h"
#include "ui/editor/panels/dm_colour_panel.h"
#include "ui/editor/panels/dm_font_panel.h"
#include "ui/editor/panels/dm_picture_panel.h"
#include "ui/editor/panels/dm_text_panel.h"
#include "ui/editor/panels/flow_panel.h"
#include "ui/editor/panels/keyboard_panel.h"
#include "ui/editor/panels/mouse_panel.h"
#include "ui/editor/panels/picture_panel.h"
#include "ui/editor/panels/variable_panel.h"
#include "ui/named.h"

namespace quillon::ui {
namespace {

template <typename Panel>
EditorPanel* Make(EditorContext& context, QWidget* parent) {
  return new Panel(context, parent);
}

template <DmColourPanel::Kind kind>
EditorPanel* MakeColourPanel(EditorContext& context, QWidget* parent) {
  return new DmColourPanel(context, parent, kind);
}

}  // namespace

EditorPanel::EditorPanel(EditorContext& context, QWidget* parent) : QWidget(parent), context_(context) {
  resize(kWidth, kHeight);
  setAutoFillBackground(true);
  caption_ = Named(new QLabel(this), "标题栏", {0, 0, kWidth, kCaptionHeight});
  caption_->setAlignment(Qt::AlignCenter);
  caption_->setAutoFillBackground(true);
  caption_->setBackgroundRole(QPalette::Mid);
  caption_->hide();
}

void EditorPanel::setCaption(const QString& text) {
  setWindowTitle(text);
  caption_->setText(text);
  caption_->setVisible(!text.isEmpty());
}

bool EditorPanel::background() const { return context_.selected_node_text == "后台"; }

void EditorPanel::addRow(const ScriptRow& row) {
  {
    EditHistory::Step step(context_.session.history(), context_.session.rows());
    int index = AddRow(context_.session.rows(), context_.session.cursor(), row);
    context_.session.rows().highlight(index);
  }
  for (int c = 0; c < kColumnCount; ++c) {
    std::string warning = CutWarning(row[static_cast<size_t>(c)]);
    if (!warning.empty()) {
      context_.session.dialogs().message("提示", std::string("「") + kColumnTitles[c] + "」" + warning);
      break;
    }
  }
}

const PanelTable& EditorPanels() {
  // A node whose panel is not built yet has no factory: the editor shows
  // nothing for it, and the panel table's test lists it.
  static const PanelTable table = {
      {"鼠标", "前台", "MousePanel", Make<MousePanel>},
      {"鼠标", "后台", "MousePanel", Make<MousePanel>},
      {"键盘", "前台", "KeyboardPanel", Make<KeyboardPanel>},
      {"键盘", "后台", "KeyboardPanel", Make<KeyboardPanel>},
      {"找图", "前台", "PicturePanel", Make<PicturePanel>},
      {"找图", "后台", "PicturePanel", Make<PicturePanel>},
      {"功能", "功能1", "FlowPanel", Make<FlowPanel>},
      {"功能", "功能2", "VariablePanel", Make<VariablePanel>},
      {"功能", "功能3", "CalcPanel", Make<CalcPanel>},
      {"大漠", "找图_前台", "DmPicturePanel", Make<DmPicturePanel>},
      {"大漠", "找字_前台", "DmTextPanel", Make<DmTextPanel>},
      {"大漠", "找色_前台", "DmColourPanel", MakeColourPanel<DmColourPanel::Kind::Colour>},
      {"大漠", "多点找色_前台", "DmMultiColourPanel", MakeColourPanel<DmColourPanel::Kind::MultiColour>},
      {"大漠", "字库", "DmFontPanel", Make<DmFontPanel>},
      {"识字", "次时代", "CharRecogPanel", Make<CharRecogPanel>},
  };
  return table;
}

}  // namespace quillon::ui
