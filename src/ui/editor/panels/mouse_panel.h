#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "ui/editor/panel_table.h"
#include "ui/editor/target_drag.h"

namespace quillon::ui {

// "鼠标": cursor moves and mouse actions. The background variant (node
// "后台") keeps only "动作", whose row then acts on the bound window at the
// point in the boxes, counted from the window's outer corner.
class MousePanel : public EditorPanel {
  Q_OBJECT

 public:
  MousePanel(EditorContext& context, QWidget* parent);

  void adjustTo(const QString& selected_node_text) override;

  // Picking a point with "图片框_窗口鼠标": pressed, then every 200 ms the
  // pointer's place goes into the boxes, until released.
  void sample();
  bool picking() const { return drag_->dragging(); }

 private:
  void showVariant();

  QLabel* target_;
  QLineEdit* x_;
  QLineEdit* y_;
  QLineEdit* speed_;
  QComboBox* button_;
  QComboBox* action_;
  QLineEdit* relative_x_;
  QLineEdit* relative_y_;
  QLineEdit* random_x_;
  QLineEdit* random_y_;
  QWidget* foreground_only_[5];
  TargetDrag* drag_;
};

}  // namespace quillon::ui
