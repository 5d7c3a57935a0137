#pragma once

#include <thread>

#include "input/input_ops.h"
#include "plugins/components.h"
#include "runner/script_runner.h"

namespace quillon {

class Dialogs;
class ProjectWorkspace;
class RowStore;

// Everything a run needs, put together in one place: the runner with the
// handler of every command, the input operations over the input
// components, the Dm component and the recogniser, and the run-start hooks
// of the components. The GUI, quillon-run and the tests each make one, so a
// script runs the same way in all three.
class ScriptEngine {
 public:
  // The rows, project, dialogs and desktop are lent and must outlive the
  // engine; the components become the engine's.
  ScriptEngine(RowStore& rows, ProjectWorkspace& project, Dialogs& dialogs, platform::Desktop& desktop,
               plugins::Components components);
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  ScriptRunner& runner() { return runner_; }
  input::InputOps& input() { return input_; }
  plugins::DmComponent& dm() { return *components_.dm; }
  plugins::Recognizer& recognizer() { return *components_.recognizer; }

  // Readies, on threads of their own, what the first rows of a run would
  // otherwise wait for: the memory of a screen capture, and the vision
  // library when the script has template-matching rows. The engine does it
  // when it is made; call it again once another script is loaded.
  void Prepare();

  // F5 and F6.
  bool StartRun() { return runner_.StartRun(); }
  void StopRun() { runner_.StopRun(); }

 private:
  plugins::Components components_;
  input::InputOps input_;
  // Last, so it goes first: its worker uses everything above.
  ScriptRunner runner_;
  std::thread preparer_;  // joined before anything else goes
};

// A trace sink that writes each line to standard error.
TraceSink StderrTrace();

}  // namespace quillon
