#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "ui/editor/editor_context.h"

namespace quillon::ui {

// A panel of the command editor: 315 x 225 pixels in the panel area,
// adding rows when its buttons are pressed.
class EditorPanel : public QWidget {
 public:
  static constexpr int kWidth = 315;
  static constexpr int kHeight = 225;

  explicit EditorPanel(QWidget* parent) : QWidget(parent) { resize(kWidth, kHeight); }

  // Called before the panel is shown for a picked node: panels with a
  // foreground and a background variant take the node's text.
  virtual void adjustTo(const QString& /*selected_node_text*/) {}
};

using PanelFactory = std::function<EditorPanel*(EditorContext& context, QWidget* parent)>;

// The panels, by name ("MousePanel", "KeyboardPanel", "PicturePanel",
// "FlowPanel", "VariablePanel", "CalcPanel", "DmPicturePanel",
// "DmTextPanel", "DmFontPanel", "DmColourPanel", "DmMultiColourPanel",
// "CharRecogPanel"). A panel file registers itself; the editor shows only
// the panels that are registered.
void RegisterPanel(const std::string& name, PanelFactory factory);
PanelFactory FindPanel(const std::string& name);
// Takes a registration back (tests register panels of their own).
void UnregisterPanel(const std::string& name);

// The order in which the editor makes its panels when it opens.
const std::vector<std::string>& PanelCreationOrder();

}  // namespace quillon::ui
