#pragma once

#include <cstdint>
#include <filesystem>

#include "core/editing/breakpoints.h"
#include "core/editing/editing.h"
#include "core/project/recovery.h"
#include "core/project/workspace.h"
#include "core/rows/row_store.h"
#include "runner/script_engine.h"

namespace quillon {

// One open script and what works on it, for the life of the program: its
// rows, the row clipboard, the insert cursor, the project, the engine that
// runs it, the undo history, the breakpoints and the edits not saved yet.
// The program's main (and each test) builds one and lends it to the
// windows; quillon-run builds one to run a project.
class Session {
 public:
  // The desktop and the dialogs are lent and must outlive the session.
  Session(platform::Desktop& desktop, Dialogs& dialogs, std::filesystem::path program_folder);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  platform::Desktop& desktop() { return desktop_; }
  Dialogs& dialogs() { return dialogs_; }
  RowStore& rows() { return rows_; }
  RowStore& clipboard() { return clipboard_; }
  InsertCursor& cursor() { return cursor_; }
  ProjectWorkspace& workspace() { return workspace_; }
  ScriptEngine& engine() { return engine_; }
  ScriptRunner& runner() { return engine_.runner(); }
  EditHistory& history() { return history_; }
  Breakpoints& breakpoints() { return breakpoints_; }
  // Called after the breakpoints changed, which the runner and the
  // project's settings have learnt by then; on the thread that changed them.
  std::function<void()> onBreakpointsChanged;

  // A project was opened with its rows: edits start anew and its
  // breakpoints apply.
  void projectLoaded();
  // The unsaved edits kept aside when the project was closed last are
  // offered back; true when they were taken.
  bool offerEditsKeptAside();

  // Whether the rows were changed since they were loaded or saved.
  bool unsaved() const { return edits_.changed(); }
  // "保存": the rows written to the project's script file; the edits kept
  // aside are then dropped. False when nothing was written.
  bool save();
  // Before the rows are replaced: unsaved edits are saved or dropped as the
  // user says; false when the user calls it off.
  bool mayDropEdits();

  // Keeps the unsaved edits aside beside the script file (the 30 s timer,
  // closing), written from a snapshot on a thread of its own; a write still
  // going is not waited for and the next call takes the edits made
  // meanwhile.
  void keepEditsAside();
  bool keepingEditsAside() const { return recovery_writer_.busy(); }
  void waitForEditsKeptAside() { recovery_writer_.wait(); }

 private:
  // The edits kept aside are gone for good: saved, or dropped by the user.
  void dropEditsKeptAside();
  void breakpointsChanged();

  platform::Desktop& desktop_;
  Dialogs& dialogs_;
  RowStore rows_;
  EditWatch edits_{rows_};
  RowStore clipboard_;
  InsertCursor cursor_;
  ProjectWorkspace workspace_;
  ScriptEngine engine_;
  EditHistory history_;
  Breakpoints breakpoints_{rows_};
  RecoveryWriter recovery_writer_;
  uint64_t edits_kept_aside_ = 0;  // the edit count the last recovery file holds
  std::string saved_breakpoints_;  // as the project's settings hold them
};

}  // namespace quillon
