#pragma once

#include <QLineEdit>

#include "ui/editor/panel_table.h"

namespace quillon::ui {

// "大漠" > "字库": rows that load a font library file of the project's data
// folder into a slot of the Dm component, and choose the slot the text
// rows use.
class DmFontPanel : public EditorPanel {
  Q_OBJECT

 public:
  DmFontPanel(EditorContext& context, QWidget* parent);

  void addBind();
  void addUse();

 private:
  // A slot 0 to 9; otherwise the message, and false.
  bool isSlot(const QLineEdit* box);

  QLineEdit* file_;
  QLineEdit* slot_;
  QLineEdit* use_slot_;
};

}  // namespace quillon::ui
