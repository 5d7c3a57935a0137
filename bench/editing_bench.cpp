// Editing a large script in the program's window, as the user does it: the
// list, its model and the undo history of a real main window (on Qt's
// offscreen screen unless QT_QPA_PLATFORM says otherwise) over a script of
// a million rows of the kinds the editor writes. Reports:
// - the time of one edit ("修改", "删除", a row added by a panel) and the
//   memory each edit keeps;
// - the memory 100 edits and their undo keep beyond the loaded script;
// - the longest the window's thread is held while the unsaved edits are
//   kept aside (the 30 s recovery save), against the time of the save;
// - the time from F5 to "运行中" on a script of a million rows that the
//   script check finds fault with, and when the check's findings show.
//
//   bench_editing [rows]

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "bench_support.h"
#include "core/editing/editing.h"
#include "core/project/script_file.h"
#include "core/text/ini_file.h"
#include "platform/fake/fake_desktop.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "ui/editor/panel_table.h"
#include "ui/shell/main_window.h"

using namespace quillon;

namespace {

using bench::Median;
using bench::Ms;
using bench::ResidentKilobytes;

// Adds rows as the editor's panels do.
class BenchPanel : public ui::EditorPanel {
 public:
  using EditorPanel::EditorPanel;
  using EditorPanel::addRow;
  void adjustTo(const QString&) override {}
};

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

double Mb(long kilobytes) { return static_cast<double>(kilobytes) / 1024; }

struct Program {
  testing::TempFolder home;
  platform::FakeDesktop desktop;
  testing::ScriptedDialogs dialogs;
  std::unique_ptr<Session> session;
  std::unique_ptr<ui::MainWindow> window;

  void open(const std::filesystem::path& project) {
    window.reset();
    IniFile(home.path() / "脚本配置.ini").write("路径", "脚本目录", project.string());
    session = std::make_unique<Session>(desktop, dialogs, home.path());
    window = std::make_unique<ui::MainWindow>(*session);
    if (!window->startUp()) std::fprintf(stderr, "bench_editing: the project did not open\n");
    window->show();
    Settle();
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  size_t count = argc > 1 ? static_cast<size_t>(std::max(1000, std::atoi(argv[1]))) : 1'000'000;
  int middle = static_cast<int>(count / 2);

  Program program;
  testing::TempFolder project;
  SaveScriptFile(bench::MakeRows(count), project.path() / "脚本.edb");
  long before_load = ResidentKilobytes();
  double load_ms = Ms([&] { program.open(project.path()); });
  ui::MainWindow& window = *program.window;
  long loaded = ResidentKilobytes();
  std::printf("%zu rows loaded into the window in %.0f ms, holding %.1f MB\n", count, load_ms,
              Mb(loaded - before_load));

  // One edit of each kind at a time, in the middle of the script.
  BenchPanel panel(window.editorContext(), nullptr);
  std::vector<std::pair<const char*, std::function<void(int)>>> edits = {
      {"修改", [&](int i) {
         window.selectRows({middle});
         program.dialogs.texts = {std::string("2"), "改" + std::to_string(i)};
         window.modifyParameter();
       }},
      {"删除", [&](int i) {
         window.selectRows({middle + i});
         window.deleteRows();
       }},
      {"a panel's row", [&](int i) {
         InsertModeOn(window.session().cursor(), middle + i);
         panel.addRow({"", "等待", std::to_string(i), "毫秒"});
         InsertModeOff(window.session().cursor());
       }},
  };
  constexpr int kEach = 33;
  std::printf("%-16s %12s %12s\n", "edit", "median ms", "slowest ms");
  long before_edits = ResidentKilobytes();
  int made = 0;
  for (auto& [name, edit] : edits) {
    std::vector<double> times;
    for (int i = 0; i < kEach; ++i) {
      times.push_back(Ms([&, &edit = edit] {
        edit(i);
        Settle();
      }));
      ++made;
    }
    std::printf("%-16s %12.2f %12.2f\n", name, Median(times), *std::max_element(times.begin(), times.end()));
  }
  while (made < 100) {
    edits[0].second(made++);
    Settle();
  }
  long after_edits = ResidentKilobytes();
  double undo_ms = Ms([&] {
    for (int i = 0; i < made; ++i) window.undo();
    Settle();
  });
  long after_undo = ResidentKilobytes();
  std::printf("%d edits kept %.2f MB in all (%.3f MB an edit); undone in %.0f ms, %.1f MB more than the "
              "loaded script\n",
              made, Mb(after_edits - before_edits), Mb(after_edits - before_edits) / made, undo_ms,
              Mb(after_undo - loaded));

  // The unsaved edits kept aside while the window's thread ticks.
  window.redo();
  double longest = 0;
  QElapsedTimer tick;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longest = std::max(longest, static_cast<double>(tick.nsecsElapsed()) / 1e6);
    tick.restart();
  });
  tick.start();
  ticker.start();
  double kept_aside_ms = Ms([&] {
    window.session().keepEditsAside();
    while (window.session().keepingEditsAside()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  });
  ticker.stop();
  double save_ms = Ms([&] { SaveScriptFile(window.session().rows(), project.path() / "other.edb"); });
  std::printf("recovery save of %zu rows: %.0f ms on its own thread, the window's thread held at most %.1f ms "
              "(the save alone takes %.0f ms)\n",
              count, kept_aside_ms, longest, save_ms);

  // F5 on a script whose every row the check finds fault with; the first
  // row waits, so the run is seen going.
  testing::TempFolder faulty;
  {
    std::vector<ScriptRow> rows(count, ScriptRow{"", "未知指令"});
    rows[0] = {"", "等待", "30", "秒"};
    SaveScriptFile(rows, faulty.path() / "脚本.edb");
  }
  program.open(faulty.path());
  ui::MainWindow& second = *program.window;
  QElapsedTimer since;
  since.start();
  second.run();
  double running_ms = -1, findings_ms = -1;
  while (since.elapsed() < 60000 && (running_ms < 0 || findings_ms < 0)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    double now = static_cast<double>(since.nsecsElapsed()) / 1e6;
    if (running_ms < 0 && second.windowTitle().contains(QStringLiteral("运行中"))) running_ms = now;
    if (findings_ms < 0 && second.checksShown() > 0) findings_ms = now;
  }
  second.stop();
  second.session().runner().waitUntilIdle(std::chrono::seconds(5));
  std::printf("F5 to \"运行中\" with %zu rows the check finds fault with: %.1f ms; the findings show after %.0f ms\n",
              count, running_ms, findings_ms);
  program.window.reset();
  return 0;
}
