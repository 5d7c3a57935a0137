#pragma once

#include <QFrame>
#include <QPointer>
#include <QTreeWidget>
#include <QWidget>

#include <map>
#include <string>

#include "ui/editor/editor_context.h"
#include "ui/editor/panel_table.h"

namespace quillon::ui {

class CaptureGroup;

// The command editor: the category tree "树型框_指令" on the left, the
// picture-capture group above the panel area "外形框1", which shows the
// panel of the node picked last (also when the editor opens again; the
// first one before any was picked). Tree, panels and the choice between them
// come from one panel table.
class EditorHost : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 505;
  static constexpr int kHeight = 442;

  EditorHost(EditorContext& context, const PanelTable& panels, QWidget* parent = nullptr);

  QTreeWidget* tree() const { return tree_; }
  QFrame* panelArea() const { return panel_area_; }
  CaptureGroup* captureGroup() const { return capture_group_; }
  // The panel of that name, when it exists.
  EditorPanel* panel(const std::string& name) const;
  // The panel the editor showed last; null before any.
  EditorPanel* shownPanel() const { return shown_.data(); }

  // What picking a node does; `parent_text` is empty for a top-level node.
  void nodePicked(const QString& text, const QString& parent_text);

 private:
  void buildTree();
  void showLastPanel();
  EditorPanel* create(const PanelEntry& entry);
  void showPanel(const PanelEntry& entry);

  EditorContext& context_;
  const PanelTable& panels_;
  QTreeWidget* tree_;
  CaptureGroup* capture_group_;
  QFrame* panel_area_;
  std::map<std::string, QPointer<EditorPanel>> made_;
  QPointer<EditorPanel> shown_;
};

}  // namespace quillon::ui
