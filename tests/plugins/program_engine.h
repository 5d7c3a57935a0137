#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/project/workspace.h"
#include "core/rows/row_store.h"
#include "plugins/components.h"
#include "runner/script_engine.h"
#include "support/rows_text.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace quillon::testing {

// The program's engine with the program's own components, on a desktop of
// the test's, as the GUI and quillon-run put it together.
class ProgramEngine {
 public:
  explicit ProgramEngine(platform::Desktop& desktop)
      : workspace(home.path(), rows, dialogs), engine(rows, workspace, dialogs, desktop, plugins::MakeComponents(desktop)) {}

  // Runs a script to its end.
  void run(std::vector<ScriptRow> script) {
    rows.assign(std::move(script));
    engine.StartRun();
    ASSERT_TRUE(engine.runner().waitUntilIdle(std::chrono::seconds(20))) << "the run did not end";
  }

  input::InputMode mode() { return engine.runner().inputMode(); }

  TempFolder home;
  RowStore rows;
  ScriptedDialogs dialogs;
  ProjectWorkspace workspace;
  ScriptEngine engine;
};

// Points the DD device's uinput path somewhere else while it lives.
class UinputRedirect {
 public:
  explicit UinputRedirect(const std::string& path) {
    if (const char* old = std::getenv(kName)) old_ = old;
    setenv(kName, path.c_str(), 1);
  }
  ~UinputRedirect() {
    if (old_) {
      setenv(kName, old_->c_str(), 1);
    } else {
      unsetenv(kName);
    }
  }
  UinputRedirect(const UinputRedirect&) = delete;
  UinputRedirect& operator=(const UinputRedirect&) = delete;

 private:
  static constexpr const char* kName = "QUILLON_UINPUT_PATH";
  std::optional<std::string> old_;
};

}  // namespace quillon::testing
