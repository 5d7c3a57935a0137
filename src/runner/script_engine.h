#pragma once

#include <atomic>
#include <mutex>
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

  // Readies, on threads of their own, what the script's rows will use and
  // would otherwise wait for at their first use: the memory of a screen
  // capture when rows search the screen, the working copy and colour table
  // of picture mode A, the vision library for
  // template-matching rows. Nothing for a script that needs none of them.
  // Every run does it as it starts, alongside its first rows; call it
  // earlier once another script is loaded, to have it ready sooner.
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
  // Prepare() comes from the user-interface thread and, at a run's start,
  // from the run's worker.
  std::mutex prepare_mutex_;
  // What has been readied (or is being readied) once for all.
  bool capture_prepared_ = false, palette_prepared_ = false;
  std::atomic<bool> leaving_{false};  // the preparer leaves what is left undone
};

// A trace sink that writes each line to standard error.
TraceSink StderrTrace();

}  // namespace quillon
