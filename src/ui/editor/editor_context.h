#pragma once

#include <string>

#include "platform/desktop.h"

namespace quillon {
class Dialogs;
class ProjectWorkspace;
class RowStore;
class EditHistory;
class ScriptEngine;
struct InsertCursor;
}  // namespace quillon

namespace quillon::ui {

// The pictures of the capture tool and the region picker, kept for the life
// of the program (closing the editor keeps them).
struct PictureState {
  platform::BmpImage captured;      // the picture last cut out by "截图"
  std::string current_path;         // the picture file last saved or read
  platform::BmpImage frozen;        // what the region picker showed last
  platform::Rect picked;            // what it gave last; all 0 when cancelled
};

// What the command editor and its panels work with; the main window owns
// all of it for the life of the program.
struct EditorContext {
  RowStore& rows;
  InsertCursor& cursor;
  ProjectWorkspace& workspace;
  ScriptEngine& engine;  // the runner (bound window, input mode), the input and find components
  platform::Desktop& desktop;
  Dialogs& dialogs;
  // The text of the tree node picked last ("前台", "后台", "功能2" ...);
  // kept when the editor closes and opens again.
  std::string& selected_node_text;
  // The window the picker showed last; kNoWindow before any.
  platform::WindowHandle& picked_window;
  PictureState& pictures;
  EditHistory& history;  // rows added by the panels can be undone
};

}  // namespace quillon::ui
