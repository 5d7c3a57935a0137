#pragma once

#include <QLineEdit>

#include <memory>

#include "ui/editor/panel_table.h"
#include "ui/editor/panels/find_blocks.h"

namespace quillon::ui {

// "大漠" > "找图_前台": rows that look for the current picture with the Dm
// component (mode "M"), and a test of that search on the screen as it is.
class DmPicturePanel : public EditorPanel {
  Q_OBJECT

 public:
  DmPicturePanel(EditorContext& context, QWidget* parent);

  void addRow();
  void test();

 private:
  // The current picture, when its file is there; else the message with
  // `text` and false.
  bool pictureExists(const char* text);

  QLineEdit* similarity_;
  std::unique_ptr<find::RegionBlock> region_;
  std::unique_ptr<find::SuccessBlock> success_;
  std::unique_ptr<find::FailureBlock> failure_;
};

}  // namespace quillon::ui
