#pragma once

#include <QRadioButton>

#include <memory>

#include "ui/editor/panel_table.h"
#include "ui/editor/panels/find_blocks.h"

namespace quillon::ui {

// "找图": rows that look for the current picture with the program's own
// searches (modes A to D), and a test of the search on the screen as it is.
// The background variant (node "后台") searches the bound window and offers
// no cursor move on success.
class PicturePanel : public EditorPanel {
  Q_OBJECT

 public:
  PicturePanel(EditorContext& context, QWidget* parent);

  void adjustTo(const QString& selected_node_text) override;

  void addRow();
  void test();

 private:
  std::string mode() const;
  // The current picture, when its file is there; else the message with
  // `text` and nothing.
  bool pictureExists(const char* text);

  QRadioButton* modes_[4];
  QLineEdit* similarity_;
  std::unique_ptr<find::RegionBlock> region_;
  std::unique_ptr<find::SuccessBlock> success_;
  std::unique_ptr<find::FailureBlock> failure_;
};

}  // namespace quillon::ui
