#include "ui/editor/panel_registry.h"

#include <map>
#include <mutex>

namespace quillon::ui {
namespace {

std::mutex g_mutex;

std::map<std::string, PanelFactory>& Factories() {
  static std::map<std::string, PanelFactory> factories;
  return factories;
}

}  // namespace

void RegisterPanel(const std::string& name, PanelFactory factory) {
  std::lock_guard lock(g_mutex);
  Factories()[name] = std::move(factory);
}

PanelFactory FindPanel(const std::string& name) {
  std::lock_guard lock(g_mutex);
  auto it = Factories().find(name);
  return it == Factories().end() ? PanelFactory() : it->second;
}

void UnregisterPanel(const std::string& name) {
  std::lock_guard lock(g_mutex);
  Factories().erase(name);
}

const std::vector<std::string>& PanelCreationOrder() {
  static const std::vector<std::string> order = {
      "PicturePanel",       "KeyboardPanel",  "MousePanel",    "DmPicturePanel", "DmTextPanel", "DmFontPanel",
      "DmColourPanel",      "DmMultiColourPanel", "CharRecogPanel", "VariablePanel", "CalcPanel", "FlowPanel"};
  return order;
}

}  // namespace quillon::ui
