#include "runner/script_engine.h"

#include <cstdio>

#include "runner/command_set.h"
#include "runner/commands/find_commands.h"
#include "runner/commands/flow_commands.h"
#include "runner/commands/input_commands.h"

namespace quillon {

ScriptEngine::ScriptEngine(RowStore& rows, ProjectWorkspace& project, Dialogs& dialogs, platform::Desktop& desktop,
                           plugins::Components components)
    : components_(std::move(components)),
      input_(desktop, {components_.dd.get(), components_.tianshi.get(), components_.dm.get()}),
      runner_(rows, project, dialogs, desktop) {
  FillCommandTable(runner_.commands(), {FlowCommands(runner_), InputCommands(runner_, input_),
                                        FindCommands(runner_, input_, *components_.dm),
                                        RecognitionCommands(runner_, *components_.recognizer)});
  // Every run starts with font library 0 of the Dm component (when it was
  // ever enabled) and without the recognition libraries of earlier runs.
  runner_.addRunStartHook([this] {
    if (components_.dm->enabled()) components_.dm->UseDict(0);
  });
  runner_.addRunStartHook([this] { components_.recognizer->FreeAllCdsFile(); });
}

TraceSink StderrTrace() {
  return [](std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
  };
}

}  // namespace quillon
