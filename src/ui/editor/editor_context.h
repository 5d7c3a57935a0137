#pragma once

#include <string>

#include "platform/desktop.h"
#include "runner/session.h"

namespace quillon::ui {

// The pictures of the capture tool and the region picker, kept for the life
// of the program (closing the editor keeps them).
struct PictureState {
  platform::BmpImage captured;      // the picture last cut out by "截图"
  std::string current_path;         // the picture file last saved or read
  platform::BmpImage frozen;        // what the region picker showed last
  platform::Rect picked;            // what it gave last; all 0 when cancelled
};

// What the command editor and its panels work with: the session's script,
// project and engine, and what the editor remembers while the program runs.
struct EditorContext {
  explicit EditorContext(Session& session) : session(session) {}

  Session& session;
  // The text of the tree node picked last ("前台", "后台", "功能2" ...);
  // kept when the editor closes and opens again.
  std::string selected_node_text;
  // The top-level node above it: together they find the panel shown last,
  // which the editor shows again when it opens.
  std::string selected_parent_text;
  // The window the picker showed last; kNoWindow before any.
  platform::WindowHandle picked_window = platform::kNoWindow;
  PictureState pictures;
};

}  // namespace quillon::ui
