#pragma once

#include <QGroupBox>

#include "ui/editor/editor_context.h"

namespace quillon::ui {

// The editor's picture-capture group "截取图片---[要寻找的图片]": the check
// box "后台", the picture box "图片框1", "截图", the picture name
// "编辑框_图片名", "保存" and "读入".
class CaptureGroup : public QGroupBox {
  Q_OBJECT

 public:
  CaptureGroup(EditorContext& context, QWidget* parent);

 private:
  EditorContext& context_;
};

}  // namespace quillon::ui
