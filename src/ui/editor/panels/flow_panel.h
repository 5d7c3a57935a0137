#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/editor/panel_table.h"

namespace quillon::ui {

// "功能1": waits, bookmarks, jumps and the counter test.
class FlowPanel : public EditorPanel {
  Q_OBJECT

 public:
  FlowPanel(EditorContext& context, QWidget* parent);

  void addWait();
  void addBookmark();
  void addJump();
  void addJumpBack();
  void addCounter();

 private:
  QLineEdit* wait_;
  QComboBox* unit_;
  QLineEdit* bookmark_;
  QLineEdit* jump_target_;
  QLineEdit* target_;
  QRadioButton* equal_;
  QRadioButton* greater_;
  QCheckBox* reset_;
  QLineEdit* counter_bookmark_;
};

}  // namespace quillon::ui
