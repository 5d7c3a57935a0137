// quillon-run: plays a project's script without any window, through the same
// StartRun path as F5, and prints the rows when the run is over.

#include <unistd.h>

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <iostream>

#include "app/run_options.h"
#include "app/stderr_dialogs.h"
#include "core/project/program_folder.h"
#include "core/text/file_io.h"
#include "platform/null/null_desktop.h"
#include "platform/session_desktop.h"
#include "control/control_bus.h"
#include "runner/run_report.h"
#include "runner/script_check.h"
#include "runner/session.h"

namespace {

using quillon::EscapeCell;

constexpr int kExitDone = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;
constexpr int kExitTimeout = 3;
constexpr int kExitStopped = 4;
constexpr int kExitDisplayLost = 5;
constexpr int kExitFindings = 5;  // --check, which runs nothing

std::atomic<quillon::ScriptRunner*> g_runner{nullptr};
std::atomic<int> g_signals{0};  // lock-free, so safe in a handler on any thread
static_assert(std::atomic<int>::is_always_lock_free);

// F6 for a headless run: StopRun is one lock-free atomic store, which is
// safe in a handler. A second signal ends the process at once, as the
// signal would have without a handler.
void OnStopSignal(int signal) {
  if (g_signals.fetch_add(1) > 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  if (quillon::ScriptRunner* runner = g_runner.load()) runner->StopRun();
}

// The session's desktop (`choice` forces one); without any, a desktop where
// input goes nowhere and no window exists. Nothing when the forced one
// cannot be opened.
std::unique_ptr<quillon::platform::Desktop> OpenDesktop(const std::string& choice) {
  // The desktop portals' grant, kept in the global settings.
  quillon::platform::PortalGrantStore grants = quillon::platform::ProgramGrantStore();
  quillon::platform::SessionDesktop opened = quillon::platform::OpenSessionDesktop(choice, &grants);
  if (!opened.message.empty()) std::cerr << "quillon-run: " << opened.message << "\n";
  if (opened.desktop) return std::move(opened.desktop);
  if (!choice.empty()) return nullptr;
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) {
    std::cerr << "quillon-run: input and screen rows do nothing\n";
  }
  return std::make_unique<quillon::platform::NullDesktop>();
}

// The native Wayland window whose app id is `app_id`; the active one of
// several.
std::optional<quillon::platform::WindowHandle> FindByAppId(quillon::platform::Desktop& desktop,
                                                           const std::string& app_id) {
  std::optional<quillon::platform::WindowHandle> found;
  for (quillon::platform::WindowHandle window : desktop.listedWindows()) {
    if (desktop.className(window) == app_id && !found) found = window;
  }
  return found;
}

// What the control interface may do to a headless run: stop, pause and step
// it, and bind its window; it cannot start another.
class HeadlessControl : public quillon::control::ControlTarget {
 public:
  explicit HeadlessControl(quillon::ScriptRunner& runner) : runner_(runner) {}
  bool start() override { return false; }
  void stop() override {
    stopped_ = true;
    runner_.StopRun();
  }
  // Whether the run was stopped from outside.
  bool stopped() const { return stopped_; }
  void pauseOrResume() override {
    if (runner_.paused()) {
      runner_.Resume();
    } else {
      runner_.Pause();
    }
  }
  void stepOnce() override {
    if (runner_.paused()) runner_.Step();
  }
  bool bind(quillon::platform::WindowHandle window) override {
    runner_.setBoundWindow(window);
    return true;
  }

 private:
  quillon::ScriptRunner& runner_;
  bool stopped_ = false;
};

void PrintRows(const quillon::RowStore& rows) {
  // Read where the rows lie, not copied out first: a script may have a
  // million of them.
  rows.inspect([](const quillon::PackedRows& all) {
    std::string out;
    for (size_t i = 0; i < all.size(); ++i) {
      quillon::RowView row = all.view(i);
      for (int column = 0; column < quillon::kColumnCount; ++column) {
        if (column > 0) out += '\t';
        out += EscapeCell(row[static_cast<size_t>(column)]);
      }
      out += '\n';
      if (out.size() >= (1 << 20)) {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
      }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
  });
}

void PrintVariables(const quillon::VariableStore& variables) {
  std::string out = "--\n";
  for (const auto& [name, value] : variables.all()) out += EscapeCell(name) + "=" + EscapeCell(value) + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillon;
  ParsedRunOptions parsed = ParseRunOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.options) {
    std::cerr << "quillon-run: " << parsed.error << "\n" << kRunUsage;
    return kExitUsage;
  }
  RunOptions options = *parsed.options;
  if (options.help) {
    std::cout << kRunUsage;
    return kExitDone;
  }
  if (!IsDirectory(options.project_dir)) {
    std::cerr << "quillon-run: " << options.project_dir << " is not a project folder\n";
    return kExitUsage;
  }

  StderrDialogs dialogs;
  std::unique_ptr<platform::Desktop> desktop = OpenDesktop(options.desktop);
  if (!desktop) return kExitUsage;
  // Made before the script is read, so that what its engine readies for
  // the first rows is readied while the script loads.
  Session session(*desktop, dialogs, ProgramFolder());
  RowStore& rows = session.rows();
  ProjectWorkspace& workspace = session.workspace();
  ScriptEngine& engine = session.engine();
  if (std::optional<std::string> error = workspace.LoadProject(options.project_dir)) {
    std::cerr << "quillon-run: cannot read the script: " << *error << "\n";
    return kExitUsage;
  }

  if (options.check) {
    bool any = false;
    CheckScript(rows.packed(), workspace.dataFolder(), [&](const Finding& finding) {
      std::cout << FindingLine(finding) << "\n";
      any = true;
      return true;
    });
    return any ? kExitFindings : kExitDone;
  }

  engine.Prepare();
  ScriptRunner& runner = engine.runner();
  if (options.bind_app_id) {
    std::optional<platform::WindowHandle> window = FindByAppId(*desktop, *options.bind_app_id);
    if (!window) {
      std::cerr << "quillon-run: no Wayland window has the app id " << *options.bind_app_id << "\n";
      return kExitRefused;
    }
    options.bind = *window;
  }
  if (options.bind) {
    runner.setBoundWindow(*options.bind);
    if (std::string refusal = desktop->backgroundRefusal(*options.bind); !refusal.empty() && workspace.background()) {
      std::cerr << "quillon-run: " << refusal << "\n";
    }
  }
  RunReport report;
  if (options.trace && options.report) {
    TraceSink to_report = report.traceSink(), to_stderr = StderrTrace();
    runner.setTraceSink([to_report, to_stderr](const RowTrace& row) {
      to_report(row);
      to_stderr(row);
    });
  } else if (options.report) {
    runner.setTraceSink(report.traceSink());
  } else if (options.trace) {
    runner.setTraceSink(StderrTrace());
  }

  g_runner = &runner;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  // The control interface is served between the looks at the run below.
  std::unique_ptr<QCoreApplication> app;
  HeadlessControl control_target(runner);
  std::unique_ptr<control::ControlBus> control;
  if (options.control) {
    static int qt_argc = 1;
    app = std::make_unique<QCoreApplication>(qt_argc, argv);
    control = control::ControlBus::Join(session, control_target, false);
    if (control) {
      std::cerr << "quillon-run: instance " << control->instance() << " on the session bus\n";
    } else {
      std::cerr << "quillon-run: no session bus; --control does nothing\n";
    }
  }
  bool started = engine.StartRun();
  bool timed_out = false, display_lost = false;
  if (started) {
    using Clock = std::chrono::steady_clock;
    auto deadline = options.timeout_seconds
                        ? Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(*options.timeout_seconds))
                        : Clock::time_point::max();
    // The run ends by itself, or is stopped when the time is up, a signal
    // came or the X server went away.
    while (!runner.waitUntilIdle(std::chrono::milliseconds(control ? 10 : 50))) {
      if (control) QCoreApplication::processEvents(QEventLoop::AllEvents, 40);
      timed_out = Clock::now() >= deadline;
      display_lost = !desktop->connected();
      if (timed_out || display_lost || g_signals.load() > 0) {
        runner.StopRun();
        break;
      }
    }
    // A row that does not reach a stop checkpoint soon is not waited for
    // beyond a few seconds.
    runner.waitUntilIdle(std::chrono::seconds(5));
  }
  // Input and screen rows do nothing without a server: a run that ended
  // after it went away did not do what it says.
  display_lost = display_lost || !desktop->connected();
  if (display_lost) {
    std::cerr << "quillon-run: X 服务器连接已断开 (the X server went away); the run was stopped\n";
  }

  bool stopped = g_signals.load() > 0 || control_target.stopped();
  int status = !started       ? kExitRefused
               : display_lost ? kExitDisplayLost
               : timed_out    ? kExitTimeout
               : stopped      ? kExitStopped
                              : kExitDone;
  bool finished = !runner.busy();
  if (options.report) {
    RunReport::Ending ending{!started          ? "refused"
                             : display_lost    ? "display lost"
                             : timed_out       ? "timeout"
                             : stopped         ? "stopped"
                                               : "done",
                             status};
    std::string project = std::filesystem::absolute(options.project_dir).lexically_normal().string();
    bool written;
    if (*options.report == "-") {
      written = report.write(project, ending, rows, runner.variables(), [](std::string_view piece) {
        return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
      });
    } else {
      written = WriteFileAtomically(*options.report, [&](const ByteSink& write) {
        return report.write(project, ending, rows, runner.variables(), write);
      });
    }
    if (!written) std::cerr << "quillon-run: cannot write the report to " << *options.report << "\n";
    if (*options.report == "-") {
      std::fflush(stdout);
      if (!finished || display_lost) _exit(status);
      g_runner = nullptr;
      return status;
    }
  }
  PrintRows(rows);
  if (options.variables) {
    if (finished) {
      PrintVariables(runner.variables());
    } else {
      std::cerr << "quillon-run: the run did not end; its variables are not printed\n";
    }
  }
  std::fflush(stdout);
  // A worker that is still busy uses the runner, and the connections to a
  // server that went away can never be closed: leave without tearing down.
  if (!finished || display_lost) _exit(status);
  g_runner = nullptr;
  return status;
}
