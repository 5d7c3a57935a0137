#pragma once

#include <QSize>

#include <functional>
#include <optional>
#include <string>

#include "platform/desktop.h"
#include "vision/search_result.h"
#include "ui/editor/editor_context.h"
#include "ui/editor/panels/find_blocks.h"

// What the test buttons of the Dm picture and colour panels share: the
// rectangle they search, and the frame around the search (the editor out
// of the way, the time taken, the message, the pointer moved on Yes).
namespace quillon::ui::find {

// The region boxes as numbers when the region is chosen, otherwise the
// whole screen.
platform::Rect DmTestRegion(EditorContext& context, const RegionBlock& region);

// What a test's search gave.
struct DmTestResult {
  enum class Kind { Found, NotFound, Malformed };
  Kind kind = Kind::NotFound;
  platform::Point at;
  QSize size{1, 1};  // of what was found, for the frame drawn around it

  static DmTestResult Found(platform::Point at, QSize size = {1, 1}) { return {Kind::Found, at, size}; }
  static DmTestResult Of(vision::SearchResult found) {
    return found.found() ? Found({found.x, found.y}) : DmTestResult{};
  }
  // A search that could not be made of what the boxes hold.
  static DmTestResult Malformed() { return {Kind::Malformed, {}, {1, 1}}; }
};

// Runs a test: notes the time, minimises the editor for 500 ms, searches,
// and tells what came of it in a message titled "测试" + `what` ("找图" or
// "找色"), asking whether the pointer should go to a place found. The
// editor comes back afterwards, except after a reply that is no point.
void RunDmTest(EditorContext& context, QWidget* panel, const char* what, const std::function<DmTestResult()>& search);

}  // namespace quillon::ui::find
