#pragma once

#include <QComboBox>
#include <QLineEdit>

#include "ui/editor/panel_table.h"

namespace quillon::ui {

// "功能2": switching the input component, the global delay, and assigning,
// testing and copying variables.
class VariablePanel : public EditorPanel {
  Q_OBJECT

 public:
  VariablePanel(EditorContext& context, QWidget* parent);

 private:
  QLineEdit* delay_;
  QLineEdit* assigned_;
  QComboBox* value_;
  QLineEdit* tested_;
  QComboBox* condition_;
  QLineEdit* compared_;
  QLineEdit* bookmark_;
  QLineEdit* copied_;
};

}  // namespace quillon::ui
