#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/editor/panel_table.h"

namespace quillon::ui {

// "功能3": the computer's time, arithmetic and comparing variables.
class CalcPanel : public EditorPanel {
  Q_OBJECT

 public:
  CalcPanel(EditorContext& context, QWidget* parent);

  void addComparison();

 private:
  QLineEdit* time_;
  QLineEdit* target1_;
  QLineEdit* operand1_;
  QComboBox* operator1_;
  QLineEdit* number_;
  QLineEdit* target2_;
  QLineEdit* first2_;
  QComboBox* operator2_;
  QLineEdit* second2_;
  QLineEdit* left_;
  QComboBox* comparator_;
  QRadioButton* by_variable_;
  QLineEdit* right_variable_;
  QLineEdit* right_number_;
  QLineEdit* bookmark_;
};

}  // namespace quillon::ui
