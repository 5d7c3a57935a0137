#pragma once

#include <string>

#include "platform/desktop.h"

namespace quillon {
class Dialogs;
class ProjectWorkspace;
class RowStore;
class ScriptRunner;
struct InsertCursor;
namespace input {
class InputOps;
}
}  // namespace quillon

namespace quillon::ui {

// What the command editor and its panels work with; the main window owns
// all of it for the life of the program.
struct EditorContext {
  RowStore& rows;
  InsertCursor& cursor;
  ProjectWorkspace& workspace;
  ScriptRunner& runner;  // BoundWindow, InputMode
  input::InputOps& input;
  platform::Desktop& desktop;
  Dialogs& dialogs;
  // The text of the tree node picked last ("前台", "后台", "功能2" ...);
  // kept when the editor closes and opens again.
  std::string& selected_node_text;
  // The window the picker showed last; 0 before any.
  platform::WindowHandle& picked_window;
};

}  // namespace quillon::ui
