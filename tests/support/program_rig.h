#pragma once

#include <memory>

#include "platform/fake/fake_desktop.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "ui/shell/main_window.h"

namespace quillon::testing {

// What each test of the program's windows starts from: fresh program and
// project folders, a fake desktop that does not really wait and dialogs
// that answer as told; the main window, once a test made one (the test's
// cleanup drops it before anything it uses).
struct ProgramRig {
  std::unique_ptr<TempFolder> home_, project_;
  std::unique_ptr<platform::FakeDesktop> fake_;
  std::unique_ptr<ScriptedDialogs> dialogs_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<ui::MainWindow> window_;

  // A new program: a session of its own and its main window, not started.
  ui::MainWindow& newWindow(platform::Desktop* desktop = nullptr) {
    window_.reset();
    session_ = std::make_unique<Session>(desktop ? *desktop : *fake_, *dialogs_, home_->path());
    window_ = std::make_unique<ui::MainWindow>(*session_);
    return *window_;
  }

  void freshRig() {
    window_.reset();
    session_.reset();
    home_ = std::make_unique<TempFolder>();
    project_ = std::make_unique<TempFolder>();
    fake_ = std::make_unique<platform::FakeDesktop>();
    fake_->real_waits = false;
    dialogs_ = std::make_unique<ScriptedDialogs>();
  }
};

}  // namespace quillon::testing
