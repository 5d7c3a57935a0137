#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "core/project/workspace.h"
#include "core/rows/row_store.h"
#include "platform/fake/fake_desktop.h"
#include "runner/script_engine.h"
#include "support/recording_component.h"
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

// The program's engine over a script, with a recording desktop, recording
// components and scripted dialogs.
class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest()
      : workspace(home.path(), rows, dialogs),
        engine(rows, workspace, dialogs, desktop, std::move(made.owned)),
        runner(engine.runner()),
        ops(engine.input()),
        dd(*made.dd),
        tianshi(*made.tianshi),
        dm(*made.dm),
        recognizer(*made.recognizer) {
    desktop.real_waits = false;
    rows.addObserver(&recorder);
    runner.addObserver(&recorder);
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
  RunRecorder recorder;
  RecordingComponents made;
  ScriptEngine engine;
  ScriptRunner& runner;
  input::InputOps& ops;
  RecordingComponent& dd;
  RecordingComponent& tianshi;
  RecordingDm& dm;
  RecordingRecognizer& recognizer;
};

}  // namespace quillon::testing
