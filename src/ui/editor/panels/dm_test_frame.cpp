#include "ui/editor/panels/dm_test_frame.h"

#include <QElapsedTimer>
#include <QRect>

#include "core/project/dialogs.h"
#include "core/rows/params.h"
#include "core/rows/row_texts.h"
#include "input/input_ops.h"
#include "runner/script_engine.h"
#include "ui/editor/found_frame.h"

namespace quillon::ui::find {

platform::Rect DmTestRegion(EditorContext& context, const RegionBlock& region) {
  if (region.regionChosen()) {
    SearchRange r = region.boxes();
    return {r.left, r.top, r.right, r.bottom};
  }
  platform::Size screen = context.session.desktop().screenSize();
  return {0, 0, screen.width, screen.height};
}

void RunDmTest(EditorContext& context, QWidget* panel, const char* what, const std::function<DmTestResult()>& search) {
  MinimiseEditor(context, panel, 500);
  // The time said is the search's own, without the wait for the editor.
  QElapsedTimer clock;
  clock.start();
  DmTestResult result = search();
  std::string elapsed = std::to_string(clock.elapsed());
  std::string title = std::string("测试") + what;
  if (result.kind != DmTestResult::Kind::Found) {
    context.session.dialogs().message(title, what + std::string("失败 耗时") + elapsed + "毫秒");
    // A reply that is no point leaves the editor where it is, minimised.
    if (result.kind == DmTestResult::Kind::Malformed) return;
  } else {
    ShowFoundFrame(QRect(QPoint(result.at.x, result.at.y), result.size));
    std::string text = what + std::string("成功 耗时") + elapsed + "毫秒\r\n坐标:" + std::to_string(result.at.x) +
                       "," + std::to_string(result.at.y) + "\r\n鼠标是否移动过去";
    if (context.session.dialogs().askYesNo(title, text)) {
      context.session.engine().input().MoveCursor(platform::kNoWindow, result.at.x, result.at.y);
    }
  }
  RestoreEditor(panel);
}

}  // namespace quillon::ui::find
