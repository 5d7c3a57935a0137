#pragma once

#include <QCheckBox>
#include <QLineEdit>

#include <memory>
#include <string>

#include "ui/editor/panel_table.h"
#include "ui/editor/panels/find_blocks.h"

namespace quillon::ui {

// "大漠" > "找字_前台": rows that look for a text with the Dm component's
// font library, and a test of that search with a library and colour
// description remembered in the project's settings.
class DmTextPanel : public EditorPanel {
  Q_OBJECT

 public:
  DmTextPanel(EditorContext& context, QWidget* parent);

  void addRow();
  void test();

 private:
  // Asks for the library file and its colour description and remembers
  // them; false when the user cancels.
  bool askLibrary();
  std::string libraryText() const;

  std::unique_ptr<find::RegionBlock> region_;
  QLineEdit* colour_;
  QLineEdit* similarity_;
  QLineEdit* target_;
  QCheckBox* ask_again_;
  std::unique_ptr<find::SuccessBlock> success_;
  std::unique_ptr<find::FailureBlock> failure_;
  // The library file and colour description of the test ("字库配置").
  std::string font_file_;
  std::string font_colours_;
};

}  // namespace quillon::ui
