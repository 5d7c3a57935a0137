#include "ui/editor/capture_group.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/named.h"

namespace quillon::ui {

CaptureGroup::CaptureGroup(EditorContext& context, QWidget* parent)
    : QGroupBox(QStringLiteral("截取图片---[要寻找的图片]"), parent), context_(context) {
  Named(this, "截取图片---[要寻找的图片]");
  Named(new QCheckBox(QStringLiteral("后台"), this), "后台", {10, 22, 60, 20});
  auto* picture = Named(new QLabel(this), "图片框1", {10, 46, 160, 104});
  picture->setFrameShape(QFrame::Box);
  Named(new QPushButton(QStringLiteral("截图"), this), "截图", {180, 20, 70, 26});
  Named(new QLabel(QStringLiteral("图片名"), this), "图片名", {180, 56, 50, 22});
  Named(new QLineEdit(this), "编辑框_图片名", {230, 56, 97, 22});
  Named(new QPushButton(QStringLiteral("保存"), this), "保存", {180, 90, 70, 26});
  Named(new QPushButton(QStringLiteral("读入"), this), "读入", {257, 90, 70, 26});
  // What the controls do comes with the capture tool.
  for (QWidget* control : findChildren<QWidget*>()) control->setEnabled(false);
}

}  // namespace quillon::ui
