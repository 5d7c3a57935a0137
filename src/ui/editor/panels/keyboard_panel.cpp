#include "ui/editor/panels/keyboard_panel.h"

#include <QKeyEvent>

#include "input/key_tables.h"
#include "ui/editor/panels/key_capture.h"
#include "ui/editor/panels/panel_controls.h"

namespace quillon::ui {

using namespace panel;

KeyboardPanel::KeyboardPanel(EditorContext& context, QWidget* parent) : EditorPanel(context, parent) {
  Label(this, "功能键", {6, 26, 40, 20});
  modifier_ = Combo(this, "组合框_按键_功能键", {"无", "Ctrl", "Shift", "Alt"}, {46, 24, 62, 22});
  key_ = Edit(this, "编辑框_键", {112, 24, 84, 22});
  key_->setToolTip(QStringLiteral("点这里，再按要用的键"));
  key_->installEventFilter(this);
  Button(this, "按钮_单击", "单击", {200, 24, 36, 22}, [this] { addKey("单击"); });
  press_ = Button(this, "按钮_按下", "按下", {238, 24, 36, 22}, [this] { addKey("按下"); });
  release_ = Button(this, "按钮_松开", "松开", {276, 24, 36, 22}, [this] { addKey("松开"); });
  // A modifier goes with a click only.
  connect(modifier_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    press_->setVisible(text == QStringLiteral("无"));
    release_->setVisible(text == QStringLiteral("无"));
  });
  Label(this, "提示:获取不到某键时可以按住CTRL键加上对应的键", {6, 50, 306, 18});

  const struct {
    const char* edit;
    const char* command;
    const char* note;
  } typing[] = {{"编辑框1", "字符输入", "确保输入为字符"},
                {"编辑框2", "DD字符输入", "需要启动DD驱动"},
                {"编辑框3", "字符输入2", "确保输入为字符"},
                {"编辑框4", "大漠字符输入", "需要调用大漠"},
                {"编辑框5", "天使字符输入", "需要调用天使"}};
  int y = 72;
  for (const auto& t : typing) {
    Label(this, "变量:", {6, y + 2, 34, 20});
    QLineEdit* variable = Edit(this, t.edit, {40, y, 80, 22});
    std::string command = t.command;
    Button(this, t.command, t.command, {124, y, 92, 22}, [this, command, variable] {
      addRow({"", command, Text(variable)});
    });
    Label(this, t.note, {220, y + 2, 92, 20});
    y += 29;
  }
  adjustTo({});
}

void KeyboardPanel::adjustTo(const QString&) { setCaption(QString::fromStdString(context_.selected_node_text)); }

void KeyboardPanel::addKey(const char* action) {
  addRow({"", "键盘", Text(key_), Text(modifier_), action, "", background() ? kTrue : ""});
}

bool KeyboardPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == key_) {
    // Every key goes into the box by its name, and none is typed, Tab and
    // the keys of shortcuts included.
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      key_->setText(QString::fromStdString(input::KeyCodeToName(VirtualKeyOf(*static_cast<QKeyEvent*>(event)))));
      return true;
    }
    if (event->type() == QEvent::KeyRelease) return true;
  }
  return EditorPanel::eventFilter(watched, event);
}

}  // namespace quillon::ui
