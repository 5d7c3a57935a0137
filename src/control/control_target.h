#pragma once

#include <string>

#include "platform/desktop.h"

namespace quillon::control {

// What a running Quillon lets the control interface do: the GUI all of it,
// quillon-run what a run in progress allows. Called on the thread the
// control interface lives on.
class ControlTarget {
 public:
  virtual ~ControlTarget() = default;

  // F5; false when no run started.
  virtual bool start() = 0;
  // F6.
  virtual void stop() = 0;
  // "暂停/继续" and "单步".
  virtual void pauseOrResume() = 0;
  virtual void stepOnce() = 0;
  // "录制": begins a recording, or ends the one going; false where there
  // is no recording.
  virtual bool toggleRecording() { return false; }
  virtual bool recording() const { return false; }
  // "导入" of this folder (unsaved edits asked about as usual); false when
  // the project did not open or cannot be changed here.
  virtual bool openProject(const std::string& /*folder*/) { return false; }
  // "绑定窗口" of this window; false when it is no window.
  virtual bool bind(platform::WindowHandle /*window*/) { return false; }
  // A global key pressed, handed on by the instance that holds the keys.
  virtual void hotkey(int /*id*/) {}
};

}  // namespace quillon::control
