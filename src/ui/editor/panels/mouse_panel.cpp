#include "ui/editor/panels/mouse_panel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>

#include "runner/script_engine.h"
#include "ui/editor/panels/panel_controls.h"

namespace quillon::ui {

using namespace panel;

MousePanel::MousePanel(EditorContext& context, QWidget* parent) : EditorPanel(context, parent) {
  target_ = Named(new QLabel(this), "图片框_窗口鼠标", {8, 24, 32, 32});
  target_->setToolTip(QStringLiteral("按住拖到屏幕上要取的点"));
  Label(this, "鼠标坐标X:", {46, 24, 66, 20});
  x_ = Edit(this, "编辑框_鼠标坐标_X", {112, 23, 50, 22});
  Label(this, "鼠标坐标Y:", {46, 48, 66, 20});
  y_ = Edit(this, "编辑框_鼠标坐标_Y", {112, 47, 50, 22});
  auto* move = Button(this, "按钮_移动", "移动", {168, 23, 64, 22}, [this] {
    addRow({"", "鼠标移动", Text(x_), Text(y_)});
  });
  auto* track = Button(this, "按钮_移动1", "轨迹移动", {168, 47, 64, 22}, [this] {
    addRow({"", "轨迹移动", Text(x_), Text(y_), Text(speed_)});
  });
  auto* speed_label = Named(new QLabel(QStringLiteral("速度"), this), "透明标签4", {236, 49, 28, 20});
  speed_ = Edit(this, "编辑框1", {264, 47, 44, 22}, "5");

  Label(this, "鼠标动作", {8, 80, 56, 20});
  button_ = Combo(this, "组合框_鼠标_按键", {"左键", "右键", "中键"}, {64, 78, 64, 22});
  action_ = Combo(this, "组合框_鼠标_动作", {"单击", "双击", "按下", "放开"}, {132, 78, 64, 22});
  Button(this, "按钮_动作", "动作", {202, 78, 64, 22}, [this] {
    // A background action clicks in the bound window at the point in the
    // boxes; a foreground one where the cursor is.
    if (background()) {
      addRow({"", "鼠标动作", Text(x_), Text(y_), Text(button_), Text(action_), kTrue});
    } else {
      addRow({"", "鼠标动作", "", "", Text(button_), Text(action_)});
    }
  });

  auto* relative = Named(new QFrame(this), "外形框2", {4, 108, 307, 112});
  relative->setFrameShape(QFrame::StyledPanel);
  Label(relative, "相对坐标X:", {6, 8, 66, 20});
  relative_x_ = Edit(relative, "编辑框_相对坐标_X", {72, 7, 50, 22});
  Label(relative, "相对坐标Y:", {130, 8, 66, 20});
  relative_y_ = Edit(relative, "编辑框_相对坐标_Y", {196, 7, 50, 22});
  Button(relative, "相对移动", "相对移动", {196, 32, 104, 22}, [this] {
    addRow({"", "相对移动", Text(relative_x_), Text(relative_y_)});
  });
  Label(relative, "相对随机X:", {6, 60, 66, 20});
  random_x_ = Edit(relative, "编辑框_相对随机_X", {72, 59, 50, 22});
  Label(relative, "相对随机Y:", {130, 60, 66, 20});
  random_y_ = Edit(relative, "编辑框_相对随机_Y", {196, 59, 50, 22});
  Button(relative, "添加相对随机指令", "添加相对随机指令", {176, 84, 124, 22}, [this] {
    addRow({"", "相对随机", Text(random_x_), Text(random_y_)});
  });

  foreground_only_[0] = move;
  foreground_only_[1] = track;
  foreground_only_[2] = speed_;
  foreground_only_[3] = speed_label;
  foreground_only_[4] = relative;

  drag_ = new TargetDrag(target_, [this] { sample(); }, this);
  showVariant();
}

void MousePanel::adjustTo(const QString&) { showVariant(); }

void MousePanel::showVariant() {
  setCaption(QString::fromStdString(context_.selected_node_text));
  for (QWidget* control : foreground_only_) control->setVisible(!background());
}

void MousePanel::sample() {
  platform::Point at = context_.session.desktop().cursorPos();
  if (background()) {
    // Background points count from the bound window's outer corner, frame
    // included, as the captures of the window do.
    std::optional<platform::Rect> frame = context_.session.desktop().windowRect(context_.session.engine().runner().boundWindow());
    if (frame) at = {at.x - frame->left, at.y - frame->top};
  }
  x_->setText(QString::number(at.x));
  y_->setText(QString::number(at.y));
}

}  // namespace quillon::ui
