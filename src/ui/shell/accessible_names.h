#pragma once

#include <QObject>
#include <QWidget>

namespace quillon::ui {

// Gives every control of a window what a screen reader and an outside test
// tool go by: a name (its visible text, or for an edit box the label in
// front of it, which becomes its buddy) and, as its description, its
// control name ("编辑框_等待", "按钮_动作" ...). A field without a label of
// its own takes its tooltip, else its control name without the kind. Names
// given by the code are left as they are.
void NameControls(QWidget* window);

// Names the controls of every window as it shows, and keeps the names in
// step with what shows: a control that shows is named anew, and a label
// that paints (its text may have changed) and the field it names too.
class AccessibleNamer : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace quillon::ui
