#include "runner/script_engine.h"

#include <cstdio>

#include "runner/command_set.h"
#include "runner/commands/find_commands.h"
#include "runner/commands/recognition_commands.h"
#include "runner/commands/flow_commands.h"
#include "runner/commands/input_commands.h"
#include "vision/bridge_loader.h"
#include "vision/palette_search.h"
#include "vision/scratch.h"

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
  runner_.addRunStartHook([this] { Prepare(); });
}

ScriptEngine::~ScriptEngine() {
  // What is still being readied is not waited for beyond its current step.
  leaving_ = true;
  std::lock_guard lock(prepare_mutex_);
  if (preparer_.joinable()) preparer_.join();
}

void ScriptEngine::Prepare() {
  RunNeeds needs = NeedsOf(runner_.rows());
  if (needs.template_match) vision::PreloadBridge();
  std::lock_guard lock(prepare_mutex_);
  bool capture = needs.screen && !capture_prepared_, palette = needs.palette && !palette_prepared_;
  if (!capture && !palette) return;
  // A preparer still at work finishes first; what it readies stays ready.
  if (preparer_.joinable()) preparer_.join();
  capture_prepared_ = capture_prepared_ || capture;
  palette_prepared_ = palette_prepared_ || palette;
  preparer_ = std::thread([this, capture, palette, &desktop = runner_.desktop()] {
    if (capture) desktop.prepareCapture();
    if (palette && !leaving_) {
      // Mode A's working copy of a screen capture: a byte a pixel, rows
      // padded to four bytes.
      platform::Size screen = desktop.screenSize();
      if (screen.width > 0 && screen.height > 0) {
        vision::PrepareScratch((static_cast<size_t>(screen.width) + 3) / 4 * 4 * static_cast<size_t>(screen.height));
      }
      // The colour table of picture mode A is built on its first use.
      vision::PaletteIndex(0, 0, 0);
    }
  });
}

TraceSink StderrTrace() {
  return [](const RowTrace& row) {
    std::string line = row.line();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  };
}

}  // namespace quillon
