#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "ui/editor/panel_table.h"

namespace quillon::ui {

// "键盘": key rows with the key caught in "编辑框_键", and the typing rows.
// The background variant (node "后台") marks key rows for the bound window.
class KeyboardPanel : public EditorPanel {
  Q_OBJECT

 public:
  KeyboardPanel(EditorContext& context, QWidget* parent);

  void adjustTo(const QString& selected_node_text) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void addKey(const char* action);

  QComboBox* modifier_;
  QLineEdit* key_;
  QPushButton* press_;
  QPushButton* release_;
};

}  // namespace quillon::ui
