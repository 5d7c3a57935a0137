#pragma once

#include <QCheckBox>
#include <QLineEdit>

#include <memory>

#include "ui/editor/panel_table.h"
#include "ui/editor/panels/find_blocks.h"

namespace quillon::ui {

// "次时代": rows that load a recognition library into a variable and read
// the screen (or a rectangle of it) with the library whose number a
// variable holds; and a test that does both at once with the library and
// password the project remembers.
class CharRecogPanel : public EditorPanel {
  Q_OBJECT

 public:
  CharRecogPanel(EditorContext& context, QWidget* parent);

  void addLoad();
  void addRecognise();
  void test();

 private:
  // The library file and password of the test, asked for when "重置" is
  // ticked or none is remembered; nothing when the user cancels.
  std::optional<std::pair<std::string, std::string>> testLibrary();

  QLineEdit* file_;
  QLineEdit* password_;
  QLineEdit* library_variable_;
  QLineEdit* number_variable_;
  QLineEdit* result_variable_;
  QCheckBox* reset_;
  std::unique_ptr<find::RegionBlock> region_;
};

}  // namespace quillon::ui
