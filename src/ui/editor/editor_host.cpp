#include "ui/editor/editor_host.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/project/workspace.h"
#include "ui/named.h"

namespace quillon::ui {
namespace {

struct Node {
  const char* text;
  std::vector<const char*> children;
};

const Node kTree[] = {
    {"鼠标", {"前台", "后台"}},
    {"键盘", {"前台", "后台"}},
    {"找图", {"前台", "后台"}},
    {"功能", {"功能1", "功能2", "功能3"}},
    {"大漠", {"找图_前台", "找字_前台", "找色_前台", "多点找色_前台", "字库"}},
    {"识字", {"次时代"}},
};

}  // namespace

EditorHost::EditorHost(EditorContext& context, QWidget* parent) : QWidget(parent, Qt::Window), context_(context) {
  setObjectName(QStringLiteral("EditorHost"));
  setWindowTitle(QStringLiteral(" "));  // the editor has no caption text of its own
  setFixedSize(505, 442);
  setAttribute(Qt::WA_DeleteOnClose);

  tree_ = Named(new QTreeWidget(this), "树型框_指令", {0, 0, 144, 408});
  buildTree();
  buildCaptureGroup();
  panel_area_ = Named(new QFrame(this), "外形框1", {162, 178, 315, 229});

  for (const std::string& name : PanelCreationOrder()) create(name);
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (!item) return;
    nodePicked(item->text(0), item->parent() ? item->parent()->text(0) : QString());
  });
}

void EditorHost::buildTree() {
  tree_->setHeaderHidden(true);
  for (const Node& node : kTree) {
    auto* top = new QTreeWidgetItem(tree_, QStringList(QString::fromUtf8(node.text)));
    for (const char* child : node.children) new QTreeWidgetItem(top, QStringList(QString::fromUtf8(child)));
    top->setExpanded(true);
  }
}

void EditorHost::buildCaptureGroup() {
  // The capture tool's controls; what they do comes with the capture tool.
  auto* group = Named(new QGroupBox(QStringLiteral("截取图片---[要寻找的图片]"), this), "截取图片---[要寻找的图片]",
                      {151, 4, 337, 160});
  Named(new QCheckBox(QStringLiteral("后台"), group), "后台", {10, 22, 60, 20});
  auto* picture = Named(new QLabel(group), "图片框1", {10, 46, 160, 104});
  picture->setFrameShape(QFrame::Box);
  Named(new QPushButton(QStringLiteral("截图"), group), "截图", {180, 20, 70, 26});
  Named(new QLabel(QStringLiteral("图片名"), group), "图片名", {180, 56, 50, 22});
  Named(new QLineEdit(group), "编辑框_图片名", {230, 56, 97, 22});
  Named(new QPushButton(QStringLiteral("保存"), group), "保存", {180, 90, 70, 26});
  Named(new QPushButton(QStringLiteral("读入"), group), "读入", {257, 90, 70, 26});
  for (QWidget* control : group->findChildren<QWidget*>()) control->setEnabled(false);
}

EditorPanel* EditorHost::create(const std::string& name) {
  PanelFactory factory = FindPanel(name);
  if (!factory) return nullptr;
  EditorPanel* panel = factory(context_, panel_area_);
  if (!panel) return nullptr;
  panel->move(0, 0);
  panel->hide();
  panels_[name] = panel;
  return panel;
}

EditorPanel* EditorHost::panel(const std::string& name) const {
  auto it = panels_.find(name);
  return it == panels_.end() ? nullptr : it->second.data();
}

void EditorHost::showPanel(const std::string& name) {
  EditorPanel* p = panel(name);
  if (!p) p = create(name);  // closed meanwhile: made anew
  if (!p) return;
  p->adjustTo(QString::fromUtf8(context_.selected_node_text.c_str()));
  p->move(0, 0);
  p->show();
  p->raise();
  p->activateWindow();
  shown_ = p;
}

void EditorHost::nodePicked(const QString& text, const QString& parent_text) {
  // In a foreground project the background variants cannot be chosen.
  if (!context_.workspace.background() && text == QStringLiteral("后台")) return;
  const std::string t = text.toStdString(), u = parent_text.toStdString();
  std::string panel;
  if (u == "鼠标") {
    panel = "MousePanel";
  } else if (u == "键盘") {
    panel = "KeyboardPanel";
  } else if (u == "找图") {
    panel = "PicturePanel";
  } else if (t == "功能1") {
    panel = "FlowPanel";
  } else if (t == "功能2") {
    panel = "VariablePanel";
  } else if (t == "功能3") {
    panel = "CalcPanel";
  } else if (u == "大漠") {
    static const std::map<std::string, std::string> dm = {{"找图_前台", "DmPicturePanel"},
                                                          {"找字_前台", "DmTextPanel"},
                                                          {"字库", "DmFontPanel"},
                                                          {"找色_前台", "DmColourPanel"},
                                                          {"多点找色_前台", "DmMultiColourPanel"}};
    if (auto it = dm.find(t); it != dm.end()) panel = it->second;
  } else if (t == "次时代") {
    panel = "CharRecogPanel";
  }
  // A top-level node changes nothing, the variant of the shown panel
  // included: its rows keep matching its caption.
  if (panel.empty()) return;
  context_.selected_node_text = t;
  showPanel(panel);
}

}  // namespace quillon::ui
