// Any rows through the real runner: the engine with every handler, the
// components missing, on the recording desktop. Each line of the input is a
// row, its cells split by tabs; a command cell of one byte picks a command
// of the vocabulary by that byte, so every handler is reached. A run may
// loop for ever: after a budget of rows it is stopped, and it must then end
// at once. A row that does not end, or a run that does not stop, is a
// finding (the fuzzer's own timeout takes what never returns).

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/project/workspace.h"
#include "core/rows/row_store.h"
#include "platform/fake/fake_desktop.h"
#include "runner/script_engine.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

using namespace quillon;

namespace {

constexpr int kRowBudget = 2000;
constexpr auto kTimeBudget = std::chrono::seconds(1);  // for rows that take long themselves (typing)
constexpr auto kStopBudget = std::chrono::seconds(5);

std::vector<ScriptRow> Rows(std::string_view bytes) {
  std::vector<ScriptRow> rows;
  while (!bytes.empty() && rows.size() < 64) {
    size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    ScriptRow row;
    for (size_t column = 0; column < row.size() && !line.empty(); ++column) {
      size_t tab = line.find('\t');
      row[column] = std::string(line.substr(0, tab));
      line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    }
    if (row[kCommandColumn].size() == 1) {
      row[kCommandColumn] = kCommandNames[static_cast<uint8_t>(row[kCommandColumn][0]) % kCommandNames.size()];
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Stops the run once it has gone through the budget of rows.
class Budget : public RowObserver {
 public:
  explicit Budget(ScriptRunner& runner) : runner_(runner) {}
  void highlighted(int) override {
    if (++rows_ == kRowBudget) runner_.StopRun();
  }

 private:
  ScriptRunner& runner_;
  int rows_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte: foreground or background project.
  bool background = data[0] & 1;
  std::string_view script(reinterpret_cast<const char*>(data) + 1, size - 1);

  static testing::TempFolder home;
  RowStore rows;
  testing::ScriptedDialogs dialogs;
  platform::FakeDesktop desktop;
  desktop.real_waits = false;
  desktop.addWindow(7, {{0, 0, 300, 200}, {4, 24}, "target", "Target", {}});
  ProjectWorkspace workspace(home.path(), rows, dialogs);
  workspace.setCurrentPath(home.path().string());
  workspace.setBackground(background);
  rows.assign(Rows(script));

  ScriptEngine engine(rows, workspace, dialogs, desktop, plugins::Components::Missing());
  ScriptRunner& runner = engine.runner();
  runner.setBoundWindow(7);
  Budget budget(runner);
  rows.addObserver(&budget);
  if (engine.StartRun() && !runner.waitUntilIdle(kTimeBudget)) {
    runner.StopRun();
    if (!runner.waitUntilIdle(kStopBudget)) std::abort();  // a stop that does not end the run
  }
  rows.removeObserver(&budget);
  return 0;
}
