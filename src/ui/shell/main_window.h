#pragma once

#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/project/settings.h"
#include "runner/script_check.h"
#include "control/control_bus.h"
#include "control/control_target.h"
#include "runner/session.h"
#include "ui/editor/editor_context.h"
#include "ui/editor/editor_host.h"
#include "control/inbox.h"

namespace quillon::ui {

class EditorHost;
class FindingsWindow;
class RowTableModel;
class RunWatch;
class Recorder;

// The main window: the script list "超级列表框1" with its context menu and
// Ctrl shortcuts, the menus, the hotkeys, and the run of the script. The
// script, its project and its engine are the session's, which the window
// and the command editor borrow.
class MainWindow : public QMainWindow, public control::ControlTarget, private RunObserver {
  Q_OBJECT

 public:
  static constexpr int kDesignWidth = 800;
  static constexpr int kDesignHeight = 600;

  explicit MainWindow(Session& session, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The start-up steps: hotkeys, the recorded project (or a new one), its
  // rows and mode, the window's size and place. False when no project was
  // chosen: the program then ends.
  bool startUp();

  Session& session() { return session_; }
  // This instance on the session bus: its number shows in the title (from
  // the second instance on), and the global keys are held by the first
  // instance for all. Set before startUp(); the bus outlives the window.
  void setControlBus(control::ControlBus* bus);

  // What the control interface does (control::ControlTarget).
  bool start() override;
  void stepOnce() override { step(); }
  bool toggleRecording() override;
  bool recording() const override;
  bool openProject(const std::string& folder) override;
  bool bind(platform::WindowHandle window) override;
  void hotkey(int id) override { hotkeyFired(id); }

  // Menu entries and list operations, as the user reaches them.
  void openProject();
  void mergeImport();
  void bindWindow();
  void run();
  void stop() override;
  // "暂停/继续": pauses a run, or lets a paused one go on.
  void pauseOrResume() override;
  // "单步": one row of a paused run.
  void step();
  // "从此行运行": a run from the current row.
  void runFromHere();
  // "断点": sets or clears the breakpoint of the current row.
  void toggleBreakpoint();
  // "热键设置": the keys of pausing, stepping and recording.
  void hotkeySettings();
  // "录制": begins a recording of what the user does, rows at the insert
  // position; a second time (or F6) ends it. "录制设置": its choices.
  void record();
  void recordingSettings();
  Recorder* recorder() const { return recorder_; }
  // "撤销" and "重做" of every edit (not while a script runs); "上移" and
  // "下移" of the selected rows.
  void undo();
  void redo();
  void moveUp() { moveRows(true); }
  void moveDown() { moveRows(false); }
  void selectRows(const std::vector<int>& places);

  // "运行观察": variables, run log and row counts of the runs.
  void openRunWatch();
  RunWatch* runWatch() const;
  // Where the runs' trace goes while the run watch is shut (stderr with
  // QUILLON_TRACE, else nowhere).
  void setDefaultTrace(TraceSink sink) { default_trace_ = std::move(sink); }
  // "检查脚本": what would go wrong in the script, in a list whose entries
  // lead to their rows (the first kFindingsShown of them, and their number);
  // nothing shows when all is well. Also done at every start, which it never
  // holds up. The list shows when the check is done.
  void checkScript(bool quiet_when_clean = false);
  static constexpr size_t kFindingsShown = 200;
  // How many checks have shown their findings so far.
  int checksShown() const { return checks_shown_; }
  QListWidget* findingsList() const;
  void newProject();
  void saveProject();
  void clearRows();
  void openEditor();
  void copyRows();
  void pasteRows();
  void cutRows();
  void deleteRows();
  void modifyParameter();
  void insertModeOn();
  void insertModeOff();

  // The index of the current row, -1 when there is none; the selected rows.
  int currentRow() const;
  std::vector<int> selectedRows() const;

  EditorContext& editorContext() { return editor_context_; }
  // The panels the command editor shows (the program's own unless a test
  // gives others); takes effect when the editor opens next.
  void setPanelTable(PanelTable panels) { panel_table_ = std::move(panels); }
  QTableView* list() const { return list_; }
  RowTableModel* model() const { return model_; }
  EditorHost* editor() const { return editor_; }
  QMenu* contextMenu() const { return context_menu_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void captionChanged(std::string_view caption) override;
  void buildMenus();
  void buildList();
  void fitCommandColumn();
  // The largest size the window can take on the screen, frame left out.
  QSize room() const;
  void applyLayout();
  void saveLayout();
  // The remembered size, as far as the screen has room for it, centred on
  // the screen with the title and the menus on it.
  void placeOnScreen();
  // Once the window manager has framed the window: the frame is moved (and
  // if need be the window made smaller) to lie wholly on the screen.
  void keepFrameOnScreen();
  // The size of a window of the program with its frame, before it shows.
  QSize framed(const QSize& size) const;
  // A project is open with its rows.
  void projectLoaded();
  // Stops a run and waits for it, two seconds at most; false when it did
  // not end.
  bool endRun();
  void showProjectName(const std::string& name);
  // The title: the project's name, "*" while the script has unsaved edits,
  // and the run's state once a run began ("demo* — 已停止").
  void updateTitle();
  // The title with the instance's number, from the second instance on.
  QString titled(const QString& text) const;
  // Takes the global keys; a key another program holds is said when `say`.
  // False when some key could not be had.
  bool registerHotkeys(bool say);
  void hotkeyFired(int id);
  void endRecording();
  // A run would record its own input: refused, with a word, while recording.
  bool refusedWhileRecording();
  // A press on one of the program's windows, or a key typed into one.
  bool ownInput(std::optional<platform::Point> press) const;
  void highlight(int row);
  void moveRows(bool up);
  // A parameter edited in place in the list.
  bool editCell(int row, int column, std::string text);
  void beforeRun();
  void showFindings(const BackgroundCheck::Result& result, bool quiet_when_clean);
  // Carries out an edit of the rows; what it changed can be undone.
  template <typename Edit>
  void edit(Edit&& change) {
    EditHistory::Step step(session_.history(), session_.rows());
    change();
  }

  Session& session_;
  control::ControlBus* bus_ = nullptr;
  ScriptRunner& runner() { return session_.runner(); }
  // What the run, the hotkeys and the row store tell from other threads;
  // it outlives everything that posts to it.
  control::Inbox inbox_;
  EditorContext editor_context_;
  PanelTable panel_table_ = EditorPanels();
  int recording_step_ = 0;  // the undo group of the rows of the current recording

  QRadioButton* insert_radio_ = nullptr;
  QLabel* project_label_ = nullptr;
  QLabel* info_label_ = nullptr;
  QString project_name_, run_state_;
  QLabel* hotkey_label_ = nullptr;
  QTableView* list_ = nullptr;
  QWidget* list_viewport_ = nullptr;
  QTableView* clipboard_list_ = nullptr;
  RowTableModel* model_ = nullptr;
  RowTableModel* clipboard_model_ = nullptr;
  QMenu* context_menu_ = nullptr;
  FindingsWindow* findings_ = nullptr;
  BackgroundCheck check_;
  int checks_shown_ = 0;
  QPointer<RunWatch> run_watch_;
  Recorder* recorder_ = nullptr;
  TraceSink default_trace_;
  QPointer<EditorHost> editor_;
  bool laying_out_ = false;
  int shortcut_down_ = 0;  // the letter of a Ctrl shortcut pressed with Ctrl alone
  std::array<int, kColumnCount> column_widths_{};  // at the design width of 800
  QTimer* layout_timer_ = nullptr;
  QTimer* frame_timer_ = nullptr;
  int frame_checks_ = 0;
  QTimer* recovery_timer_ = nullptr;
  std::optional<GlobalSettings::Size> saved_size_;
  bool size_write_failed_ = false;
};

// Where the main window (frame size `main`) opens on the screen's `area`,
// leaving room for the command editor and the run watch (frame sizes):
// where the screen is wide enough for the main window and the editor side
// by side, the main window, the editor right of it and the run watch below
// the editor are centred as one block; else the main window takes the
// screen's top left corner, leaving the most room right of it and below.
QPoint StartPlace(const QRect& area, const QSize& main, const QSize& editor, const QSize& watch);
// Where a window of `size` opens beside the program's windows `shown`
// (frames, the main window first), always on the screen's `area`: the
// first place right of, left of, below (left or right aligned) or above one
// of them that covers none of them; else below the main window when that
// covers no more than its bottom eighth (the list keeps its columns and
// loses its last rows only); else wherever it covers the least of them.
QPoint PlaceAmong(const std::vector<QRect>& shown, const QSize& size, const QRect& area);
// The same beside the main window and those of `others` that show.
QPoint PlaceAmong(const QWidget* main, const std::vector<const QWidget*>& others, const QSize& size);

// A script list as the main window shows it: whole rows selected, no
// editing in place, columns of the given widths.
void SetUpList(QTableView* view, RowTableModel* model, const std::array<int, kColumnCount>& widths);

}  // namespace quillon::ui
