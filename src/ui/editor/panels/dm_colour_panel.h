#pragma once

#include <QLineEdit>

#include <memory>

#include "ui/editor/panel_table.h"
#include "ui/editor/panels/find_blocks.h"

namespace quillon::ui {

// "大漠" > "找色_前台" and "多点找色_前台": rows that look for a colour, or
// for a first colour with offset points around it, with the Dm component,
// and a test of that search on the screen as it is. The multi-point panel
// has the offsets box "编辑框2" besides the colour box "编辑框1".
class DmColourPanel : public EditorPanel {
  Q_OBJECT

 public:
  enum class Kind { Colour, MultiColour };

  DmColourPanel(EditorContext& context, QWidget* parent, Kind kind);

  void addRow();
  void test();

 private:
  const Kind kind_;
  QLineEdit* colour_;
  QLineEdit* offsets_ = nullptr;
  QLineEdit* similarity_;
  std::unique_ptr<find::RegionBlock> region_;
  std::unique_ptr<find::SuccessBlock> success_;
  std::unique_ptr<find::FailureBlock> failure_;
};

}  // namespace quillon::ui
