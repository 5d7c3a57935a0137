#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "core/project/workspace.h"
#include "core/rows/row_store.h"
#include "platform/fake/fake_desktop.h"
#include "runner/command_set.h"
#include "input/input_ops.h"
#include "runner/commands/find_commands.h"
#include "runner/commands/flow_commands.h"
#include "runner/commands/input_commands.h"
#include "runner/script_runner.h"
#include "support/recording_plugin.h"
#include "support/rows_text.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace quillon::testing {

// Records the highlighted rows and the captions of a run.
class RunRecorder : public RowObserver, public RunObserver {
 public:
  void highlighted(int row) override {
    std::lock_guard lock(mutex_);
    rows_.push_back(row);
  }
  void captionChanged(std::string_view caption) override {
    std::lock_guard lock(mutex_);
    captions_.emplace_back(caption);
  }
  std::vector<int> rows() const {
    std::lock_guard lock(mutex_);
    return rows_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    rows_.clear();
    captions_.clear();
  }
  std::vector<std::string> captions() const {
    std::lock_guard lock(mutex_);
    return captions_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<int> rows_;
  std::vector<std::string> captions_;
};

// A runner over a script, with the flow and input commands, a recording
// desktop, recording input components and scripted dialogs.
class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest()
      : workspace(home.path(), rows, dialogs),
        runner(rows, workspace, dialogs, desktop),
        ops(desktop, {&dd, &tianshi, &dm}) {
    desktop.real_waits = false;
    rows.addObserver(&recorder);
    runner.addObserver(&recorder);
    FillCommandTable(runner.commands(), {FlowCommands(runner), InputCommands(runner, ops), FindCommands(runner, ops)});
  }
  ~RunnerTest() override { rows.removeObserver(&recorder); }

  void script(std::vector<ScriptRow> script) { rows.assign(std::move(script)); }

  // Starts a run and waits for it to end.
  void run() {
    runner.StartRun();
    ASSERT_TRUE(runner.waitUntilIdle(std::chrono::seconds(20))) << "the run did not end";
  }

  std::string output(int row) const { return rows.text(row, kOutputColumn); }

  TempFolder home;
  RowStore rows;
  ScriptedDialogs dialogs;
  platform::FakeDesktop desktop;
  ProjectWorkspace workspace;
  ScriptRunner runner;
  RecordingPlugin dd, tianshi, dm;
  input::InputOps ops;
  RunRecorder recorder;
};

}  // namespace quillon::testing
