#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "ui/editor/editor_context.h"

namespace quillon::ui {

// The editor's picture-capture group "截取图片---[要寻找的图片]": "截图" cuts
// a picture out of the frozen screen (or, with "后台" in a background
// project, the bound window) and names it by its digest, "保存" writes it
// into the project's data folder and makes it the current picture, "读入"
// makes a saved picture the current one.
class CaptureGroup : public QGroupBox {
  Q_OBJECT

 public:
  CaptureGroup(EditorContext& context, QWidget* parent);

  void capture();
  void save();
  void load();

 private:
  QWidget* host() const { return window(); }

  EditorContext& context_;
  QCheckBox* background_;
  QLabel* picture_;
  QLineEdit* name_;
};

}  // namespace quillon::ui
