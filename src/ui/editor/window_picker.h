#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "ui/editor/editor_context.h"
#include "ui/editor/target_drag.h"

namespace quillon::ui {

// "获取句柄": the user drags the target onto a window; while dragging, the
// window under the cursor is shown every 200 ms with its handle, title and
// class; "获取" binds the window shown last. Where the desktop lists windows
// that no drag can find (native Wayland windows), they are chosen from a
// list under the button.
class WindowPicker : public QDialog {
  Q_OBJECT

 public:
  WindowPicker(EditorContext& context, QWidget* parent = nullptr);

  QLabel* target() const { return target_; }
  bool dragging() const { return drag_->dragging(); }

  void startDrag() { drag_->start(); }
  void endDrag() { drag_->end(); }
  // One sample of the window under the cursor (the timer's tick).
  void sample();

 private:
  void showDetails(platform::WindowHandle window);

  EditorContext& context_;
  QLabel* target_;
  QLineEdit* title_;
  QLineEdit* class_name_;
  QLineEdit* handle_;
  QPushButton* bind_;
  TargetDrag* drag_;
  QComboBox* listed_ = nullptr;
};

// Opens the picker as a modal dialog and waits for it.
void PickWindow(EditorContext& context, QWidget* parent);

}  // namespace quillon::ui
