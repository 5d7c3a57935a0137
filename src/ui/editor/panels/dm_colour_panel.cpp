#include "ui/editor/panels/dm_colour_panel.h"

#include "core/rows/params.h"
#include "plugins/dm/colour_description.h"
#include "runner/script_engine.h"
#include "ui/editor/panels/dm_test_frame.h"
#include "ui/editor/panels/panel_controls.h"

namespace quillon::ui {

using namespace panel;

DmColourPanel::DmColourPanel(EditorContext& context, QWidget* parent, Kind kind)
    : EditorPanel(context, parent), kind_(kind) {
  // The multi-point panel has one more row of boxes at the top: its blocks
  // sit lower.
  struct Rows {
    int boxes, region, success, failure, buttons;
  };
  const Rows y = kind == Kind::MultiColour ? Rows{2, 52, 120, 168, 196} : Rows{19, 42, 112, 162, 192};
  Label(this, "颜色值:", {4, y.boxes + 1, 46, 20});
  colour_ = Edit(this, "编辑框1", {50, y.boxes, 140, 22});
  if (kind == Kind::MultiColour) {
    Label(this, "偏移值:", {4, y.boxes + 27, 46, 20});
    offsets_ = Edit(this, "编辑框2", {50, y.boxes + 26, 260, 22});
  }
  similarity_ = find::SimilarityBox(this, {272, y.boxes, 38, 22});
  region_ = std::make_unique<find::RegionBlock>(this, QPoint(4, y.region), "矩形范围---[区域找色]", "全屏幕找色",
                                                "区域找色");
  connect(region_->pick, &QPushButton::clicked, this, [this] { find::PickIntoRegion(context_, this, *region_, false); });
  success_ = std::make_unique<find::SuccessBlock>(this, QPoint(6, y.success));
  failure_ = std::make_unique<find::FailureBlock>(this, QPoint(6, y.failure));
  const char* add = kind == Kind::MultiColour ? "多点找色" : "找色";
  Button(this, add, add, {34, y.buttons, 90, 26}, [this] { addRow(); });
  Button(this, "测试", "测试", {140, y.buttons, 90, 26}, [this] { test(); });
}

void DmColourPanel::addRow() {
  ColourQuery query{ParseInt(Text(similarity_)), region_->range()};
  std::string colours = kind_ == Kind::MultiColour ? MultiColourText({Text(colour_), Text(offsets_)}) : Text(colour_);
  EditorPanel::addRow({"", kind_ == Kind::MultiColour ? "多点找色" : "找色", colours, ColourQueryText(query),
                       FindActionText(success_->text()), FindActionText(failure_->text()),
                       background() ? kTrue : ""});
}

void DmColourPanel::test() {
  find::RunDmTest(context_, this, "找色", [this] {
    plugins::DmComponent& dm = context_.session.engine().dm();
    platform::Rect region = find::DmTestRegion(context_, *region_);
    double similarity = ParseInt(Text(similarity_)) / 100.0;
    bool multi = kind_ == Kind::MultiColour;
    // Colours the component cannot read find nothing there; the test says
    // what the boxes hold is no search.
    if (!plugins::ParseColourDescription(Text(colour_)) || (multi && !plugins::ParseOffsetPoints(Text(offsets_)))) {
      return find::DmTestResult::Malformed();
    }
    return find::DmTestResult::Of(multi ? dm.FindMultiColorE(region, Text(colour_), Text(offsets_), similarity, 0)
                                        : dm.FindColorE(region, Text(colour_), similarity, 0));
  });
}

}  // namespace quillon::ui
