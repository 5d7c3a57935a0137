#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "core/rows/script_row.h"
#include "ui/editor/editor_context.h"

namespace quillon::ui {

// A panel of the command editor: 315 x 225 pixels in the panel area,
// adding rows when its buttons are pressed.
class EditorPanel : public QWidget {
 public:
  static constexpr int kWidth = 315;
  static constexpr int kHeight = 225;
  // Panels with a caption show it in a strip this high at their top.
  static constexpr int kCaptionHeight = 18;

  EditorPanel(EditorContext& context, QWidget* parent);

  // Called before the panel is shown for a picked node: panels with a
  // foreground and a background variant take the node's text.
  virtual void adjustTo(const QString& /*selected_node_text*/) {}

  QString caption() const { return caption_->text(); }

 protected:
  // Adds the row at the insert position and shows it selected in the list,
  // so the user sees what the button added.
  void addRow(const ScriptRow& row);
  // The background variant: the node picked last is "后台".
  bool background() const;
  void setCaption(const QString& text);

  EditorContext& context_;

 private:
  QLabel* caption_;
};

// Makes a panel as a child of the panel area, in its initial state.
using PanelFactory = std::function<EditorPanel*(EditorContext& context, QWidget* parent)>;

// One node of the editor's tree that shows a panel: the node's parent (a
// top-level node, which shows nothing), the node's text, the panel's name
// (also its object name) and how to make it.
struct PanelEntry {
  const char* parent;
  const char* node;
  const char* panel;
  PanelFactory factory;  // empty while the panel is not there
};
using PanelTable = std::vector<PanelEntry>;

// The one table of the editor's panels, in the tree's order: the tree, the
// choice of panel for a picked node and the panels made when the editor
// opens all come from it.
const PanelTable& EditorPanels();

}  // namespace quillon::ui
