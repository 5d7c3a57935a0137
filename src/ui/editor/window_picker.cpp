#include "ui/editor/window_picker.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>

#include "core/project/dialogs.h"
#include "runner/script_engine.h"
#include "ui/shell/qt_dialogs.h"
#include "ui/named.h"

namespace quillon::ui {
namespace {

// At most `n` characters of a text.
QString Cut(const QString& text, int n) {
  return text.size() <= n ? text : text.left(n);
}

}  // namespace

WindowPicker::WindowPicker(EditorContext& context, QWidget* parent) : QDialog(parent), context_(context) {
  setObjectName(QStringLiteral("获取句柄"));
  setWindowTitle(QStringLiteral("获取句柄"));
  setFixedSize(251, 160);
  setModal(true);

  target_ = Named(new QLabel(this), "图片框_窗口鼠标", {8, 12, 32, 32});
  Named(new QLabel(QStringLiteral("标题"), this), "标题", {47, 8, 26, 24});
  title_ = Named(new QLineEdit(this), "编辑框_标题", {73, 12, 168, 24});
  Named(new QLabel(QStringLiteral("类名"), this), "类名", {48, 40, 26, 24});
  class_name_ = Named(new QLineEdit(this), "编辑框_类名", {73, 41, 168, 24});
  Named(new QLabel(QStringLiteral("句柄"), this), "句柄", {47, 72, 26, 24});
  handle_ = Named(new QLineEdit(this), "编辑框_句柄", {73, 73, 168, 24});
  bind_ = Named(new QPushButton(QStringLiteral("获取"), this), "获取", {88, 104, 80, 24});
  drag_ = new TargetDrag(target_, [this] { sample(); }, this);
  connect(bind_, &QPushButton::clicked, this, [this] {
    // The desktop itself shows while dragging, but rows cannot act on it.
    if (context_.picked_window != platform::kNoWindow && context_.picked_window == context_.session.desktop().desktopWindow()) {
      context_.session.dialogs().message("错误", "桌面不能绑定，请把准星拖到要操作的窗口上");
      return;
    }
    context_.session.engine().runner().setBoundWindow(context_.picked_window);
    std::string refusal = context_.session.desktop().backgroundRefusal(context_.picked_window);
    if (!refusal.empty() && context_.session.workspace().background()) context_.session.dialogs().message("提示", refusal);
    accept();
  });

  std::vector<platform::WindowHandle> listed = context_.session.desktop().listedWindows();
  if (!listed.empty()) {
    setFixedSize(251, 168);
    listed_ = Named(new QComboBox(this), "下拉框_窗口列表", {8, 136, 233, 24});
    listed_->addItem(QStringLiteral("（选择 Wayland 原生窗口）"), QVariant::fromValue(platform::kNoWindow));
    for (platform::WindowHandle window : listed) {
      QString app_id = ToQString(context_.session.desktop().className(window));
      QString title = ToQString(context_.session.desktop().windowText(window));
      listed_->addItem(Cut(app_id + QStringLiteral(" — ") + title, 60), QVariant::fromValue(window));
    }
    connect(listed_, &QComboBox::activated, this, [this](int index) {
      auto window = listed_->itemData(index).value<platform::WindowHandle>();
      if (window == platform::kNoWindow) return;
      context_.picked_window = window;
      showDetails(window);
    });
  }

  platform::WindowHandle bound = context_.session.engine().runner().boundWindow();
  if (context_.session.desktop().isWindow(bound)) {
    showDetails(bound);
  } else {
    context_.session.engine().runner().setBoundWindow(platform::kNoWindow);
  }
}

void WindowPicker::showDetails(platform::WindowHandle window) {
  handle_->setText(QString::number(window));
  title_->setText(ToQString(context_.session.desktop().windowText(window)));
  class_name_->setText(Cut(ToQString(context_.session.desktop().className(window)), 49));
}

void WindowPicker::sample() {
  platform::Point at = context_.session.desktop().cursorPos();
  context_.picked_window = context_.session.desktop().windowFromPoint(at);
  showDetails(context_.picked_window);
}

void PickWindow(EditorContext& context, QWidget* parent) {
  WindowPicker picker(context, parent);
  picker.exec();
  picker.endDrag();
}

}  // namespace quillon::ui
