#include "ui/editor/editor_host.h"

#include <QString>

#include "core/project/workspace.h"
#include "ui/editor/capture_group.h"
#include "ui/named.h"

namespace quillon::ui {

EditorHost::EditorHost(EditorContext& context, const PanelTable& panels, QWidget* parent)
    : QWidget(parent, Qt::Window), context_(context), panels_(panels) {
  setObjectName(QStringLiteral("EditorHost"));
  setWindowTitle(QStringLiteral(" "));  // the editor has no caption text of its own
  setFixedSize(kWidth, kHeight);
  setAttribute(Qt::WA_DeleteOnClose);

  tree_ = Named(new QTreeWidget(this), "树型框_指令", {0, 0, 144, 408});
  buildTree();
  capture_group_ = new CaptureGroup(context_, this);
  capture_group_->setGeometry(151, 4, 337, 160);
  panel_area_ = Named(new QFrame(this), "外形框1", {162, 178, 315, 229});

  for (const PanelEntry& entry : panels_) {
    if (!made_.contains(entry.panel)) create(entry);
  }
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (!item) return;
    nodePicked(item->text(0), item->parent() ? item->parent()->text(0) : QString());
  });
  showLastPanel();
}

void EditorHost::showLastPanel() {
  // The panel used last, else (none yet, or a background one in a
  // foreground project) the first one.
  auto item = [this](const std::string& parent, const std::string& node) -> QTreeWidgetItem* {
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
      QTreeWidgetItem* top = tree_->topLevelItem(i);
      if (top->text(0).toStdString() != parent) continue;
      for (int k = 0; k < top->childCount(); ++k) {
        if (top->child(k)->text(0).toStdString() == node) return top->child(k);
      }
    }
    return nullptr;
  };
  QTreeWidgetItem* last = item(context_.selected_parent_text, context_.selected_node_text);
  if (last) tree_->setCurrentItem(last);
  if (!shown_ && !panels_.empty()) {
    QTreeWidgetItem* first = item(panels_.front().parent, panels_.front().node);
    if (first) tree_->setCurrentItem(first);
  }
}

void EditorHost::buildTree() {
  tree_->setHeaderHidden(true);
  QTreeWidgetItem* top = nullptr;
  for (const PanelEntry& entry : panels_) {
    QString parent = QString::fromUtf8(entry.parent);
    if (!top || top->text(0) != parent) {
      top = new QTreeWidgetItem(tree_, QStringList(parent));
      top->setExpanded(true);
    }
    new QTreeWidgetItem(top, QStringList(QString::fromUtf8(entry.node)));
  }
}

EditorPanel* EditorHost::create(const PanelEntry& entry) {
  if (!entry.factory) return nullptr;
  EditorPanel* panel = entry.factory(context_, panel_area_);
  if (!panel) return nullptr;
  panel->setObjectName(QString::fromUtf8(entry.panel));
  panel->move(0, 0);
  panel->hide();
  made_[entry.panel] = panel;
  return panel;
}

EditorPanel* EditorHost::panel(const std::string& name) const {
  auto it = made_.find(name);
  return it == made_.end() ? nullptr : it->second.data();
}

void EditorHost::showPanel(const PanelEntry& entry) {
  EditorPanel* p = panel(entry.panel);
  if (!p) p = create(entry);  // closed meanwhile: made anew
  if (!p) return;
  p->adjustTo(QString::fromUtf8(context_.selected_node_text.c_str()));
  p->move(0, 0);
  // The panel shown before goes out of sight, so that neither the eye nor
  // the Tab key finds its controls behind this one.
  if (shown_ && shown_ != p) shown_->hide();
  p->show();
  p->raise();
  p->activateWindow();
  shown_ = p;
}

void EditorHost::nodePicked(const QString& text, const QString& parent_text) {
  // In a foreground project the background variants cannot be chosen.
  if (!context_.session.workspace().background() && text == QStringLiteral("后台")) return;
  const std::string t = text.toStdString(), u = parent_text.toStdString();
  for (const PanelEntry& entry : panels_) {
    if (u == entry.parent && t == entry.node) {
      context_.selected_node_text = t;
      context_.selected_parent_text = u;
      showPanel(entry);
      return;
    }
  }
  // A top-level node changes nothing, the variant of the shown panel
  // included: its rows keep matching its caption.
}

}  // namespace quillon::ui
