#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

namespace quillon::testing {

// "name=text" settings of a panel's controls, applied in order: an edit box
// takes the text, a combo box the entry (or, editable, the text), a radio
// button or a check box is ticked when the text is "1".
using Settings = QStringList;

inline void ApplySettings(QWidget* panel, const Settings& settings) {
  for (const QString& setting : settings) {
    QString name = setting.section('=', 0, 0), text = setting.section('=', 1);
    QWidget* control = panel->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
      if (combo->isEditable()) {
        combo->setEditText(text);
      } else {
        int index = combo->findText(text);
        QVERIFY2(index >= 0, qPrintable(setting));
        combo->setCurrentIndex(index);
      }
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      button->setChecked(text == "1");
    } else {
      QFAIL(qPrintable("not a control: " + name));
    }
  }
}

}  // namespace quillon::testing
