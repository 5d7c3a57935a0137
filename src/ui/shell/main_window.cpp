#include "ui/shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTime>
#include <QTimer>

#include <cstdlib>

#include "core/editing/editing.h"
#include "core/project/script_file.h"
#include "core/rows/row_texts.h"
#include "ui/editor/editor_host.h"
#include "ui/editor/window_picker.h"
#include "ui/named.h"
#include "ui/shell/findings_window.h"
#include "ui/shell/hotkeys.h"
#include "ui/shell/qt_dialogs.h"
#include "ui/shell/recorder.h"
#include "ui/shell/row_table_model.h"
#include "ui/shell/run_watch.h"
#include "ui/shell/wait_cursor.h"

// The images of the windows live in a resource file linked into a static
// library: it has to be registered by name.
static void InitResources() { Q_INIT_RESOURCE(quillon); }

namespace quillon::ui {
namespace {

// What the information line says when there is nothing else to say, and
// how its note of a save begins.
const QString kIdleNote = QStringLiteral("F5 运行　F6 停止");
const QString kSavedNote = QStringLiteral("已保存 ");

}  // namespace

MainWindow::MainWindow(Session& session, QWidget* parent)
    : QMainWindow(parent), session_(session), editor_context_(session) {
  InitResources();
  setObjectName(QStringLiteral("MainWindow"));
  runner().addObserver(this);
  ProjectWorkspace& workspace = session_.workspace();
  workspace.onDisplayNameChanged = [this](const std::string& name) { showProjectName(name); };
  workspace.onNotice = [this](const std::string& notice) { info_label_->setText(ToQString(notice)); };
  workspace.onProjectLoaded = [this] { projectLoaded(); };
  session_.onBreakpointsChanged = [this] {
    // Rows come and go on any thread; the marks are the list's.
    inbox_.post([this] { model_->setMarkedRows(session_.breakpoints().rows()); });
  };
  layout_timer_ = new QTimer(this);
  layout_timer_->setSingleShot(true);
  layout_timer_->setInterval(500);
  connect(layout_timer_, &QTimer::timeout, this, &MainWindow::saveLayout);
  frame_timer_ = new QTimer(this);
  frame_timer_->setInterval(50);
  connect(frame_timer_, &QTimer::timeout, this, &MainWindow::keepFrameOnScreen);
  // While the script has unsaved edits, they are kept aside every 30 s.
  recovery_timer_ = new QTimer(this);
  recovery_timer_->setInterval(30000);
  connect(recovery_timer_, &QTimer::timeout, this, [this] { session_.keepEditsAside(); });
  recovery_timer_->start();
  recorder_ = new Recorder(
      session_.desktop(),
      [this](ScriptRow row) {
        // One undo takes the whole recording back.
        EditHistory::Step step(session_.history(), session_.rows(), recording_step_);
        int index = AddRow(session_.rows(), session_.cursor(), std::move(row));
        session_.rows().highlight(index);
      },
      [this](std::optional<platform::Point> press) { return ownInput(press); }, this);

  auto* central = new QWidget(this);
  central->setObjectName(QStringLiteral("窗口"));
  setCentralWidget(central);
  insert_radio_ = Named(new QRadioButton(QStringLiteral("插入状态"), central), "插入状态");
  insert_radio_->setGeometry(4, 3, 76, 16);
  insert_radio_->setAutoExclusive(false);
  insert_radio_->setFocusPolicy(Qt::NoFocus);
  // A click does what "插入状态" and "取消插入" do.
  connect(insert_radio_, &QRadioButton::clicked, this, [this](bool on) { on ? insertModeOn() : insertModeOff(); });
  project_label_ = Named(new QLabel(central), "透明标签_当前项目");
  project_label_->setGeometry(82, 0, 120, 20);
  info_label_ = Named(new QLabel(kIdleNote, central), "透明标签1");
  info_label_->setGeometry(201, 0, 585, 20);
  hotkey_label_ = Named(new QLabel(central), "标签_热键反馈");
  hotkey_label_->setGeometry(0, 0, 0, 0);
  buildList();
  // Every change of the rows may change whether the script has unsaved
  // edits, which the title shows.
  auto changed = [this] { updateTitle(); };
  connect(model_, &QAbstractItemModel::dataChanged, this, changed);
  connect(model_, &QAbstractItemModel::rowsInserted, this, changed);
  connect(model_, &QAbstractItemModel::rowsRemoved, this, changed);
  connect(model_, &QAbstractItemModel::rowsMoved, this, changed);
  connect(model_, &QAbstractItemModel::modelReset, this, changed);
  connect(model_, &QAbstractItemModel::layoutChanged, this, changed);
  buildMenus();
  resize(kDesignWidth, kDesignHeight);
}

MainWindow::~MainWindow() {
  check_.cancel();
  if (!endRun()) {
    // A row that does not come back is not waited for: the program ends
    // before anything it uses is freed.
    std::fflush(nullptr);
    std::_Exit(0);
  }
  if (editor_) delete editor_;
  runner().removeObserver(this);
  ProjectWorkspace& workspace = session_.workspace();
  workspace.onDisplayNameChanged = nullptr;
  workspace.onNotice = nullptr;
  workspace.onProjectLoaded = nullptr;
  session_.onBreakpointsChanged = nullptr;
  // The views and models watch the stores, which outlive this window, and
  // go before its child widgets would.
  list_->removeEventFilter(this);
  list_->viewport()->removeEventFilter(this);
  delete list_;
  delete clipboard_list_;
  delete model_;
  delete clipboard_model_;
}

bool MainWindow::registerHotkeys(bool say) {
  // A key arrives on the desktop's thread: handed to this window's, and on
  // from there to the instance it is for.
  return RegisterHotkeys(
      session_,
      [this](int id) {
        inbox_.post([this, id] {
          if (bus_) {
            bus_->keyPressed(id);
          } else {
            hotkeyFired(id);
          }
        });
      },
      say);
}

void MainWindow::setControlBus(control::ControlBus* bus) {
  bus_ = bus;
  // The instance that held the keys ended and this one is next: its keys
  // are let go when its connection to the display closes, which may come
  // a moment after, so they are asked for until they come.
  bus_->onKeysAcquired = [this] {
    auto* retry = new QTimer(this);
    retry->setInterval(100);
    auto tries = std::make_shared<int>(0);
    connect(retry, &QTimer::timeout, this, [this, retry, tries] {
      bool last = ++*tries >= 50;
      if (registerHotkeys(last) || last) retry->deleteLater();
    });
    retry->start();
  };
}

bool MainWindow::startUp() {
  if (std::string refusal = session_.desktop().hotkeyRefusal(); !refusal.empty()) {
    info_label_->setText(QString::fromStdString(refusal));
  } else if (!bus_ || bus_->holdsKeys()) {
    registerHotkeys(true);
  } else {
    info_label_->setText(QStringLiteral("F5 等热键由先启动的 Quillon 接收，按下时交给最后活动的 Quillon 窗口"));
  }
  ProjectWorkspace& workspace = session_.workspace();
  session_.cursor().position = -1;
  std::string path = workspace.globalSettings().projectPath();
  if (path.empty()) {
    workspace.NewProject();
    path = workspace.currentPath();
    if (path.empty()) return false;
  }
  if (std::optional<std::string> error = workspace.LoadProject(path)) {
    session_.dialogs().message("错误", *error);
    workspace.setCurrentPath(path);
    workspace.setBackground(ProjectSettings(path).background());
    showProjectName(ProjectDisplayName(path));
  }
  // A recorded folder that was deleted comes back, empty, with its data folder.
  EnsureDataFolder(path);
  runner().setBoundWindow(platform::kNoWindow);
  session_.engine().Prepare();
  placeOnScreen();
  return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A run still going is asked to stop; a handler that does not come back
  // soon (a long typing, say) is not waited for: the program then ends at
  // once, before anything it uses is freed.
  saveLayout();
  // Closing does not save the script; its unsaved edits are kept aside and
  // offered back when the project opens next.
  session_.waitForEditsKeptAside();
  session_.keepEditsAside();
  session_.waitForEditsKeptAside();
  if (!endRun()) {
    std::fflush(nullptr);
    std::_Exit(0);
  }
  if (editor_) editor_->close();
  event->accept();
}

bool MainWindow::endRun() {
  session_.engine().StopRun();
  if (!runner().busy()) return true;
  // The window's events keep coming meanwhile, so a message the run waits
  // on is answered (at once: the dialogs are shut) and the run can end.
  session_.dialogs().shutDown();
  QElapsedTimer clock;
  clock.start();
  while (runner().busy() && clock.elapsed() < 2000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    runner().waitUntilIdle(std::chrono::milliseconds(10));
  }
  return !runner().busy();
}

void MainWindow::captionChanged(std::string_view caption) {
  QString text = ToQString(caption);
  inbox_.post([this, text] {
    run_state_ = text;
    updateTitle();
  });
}

void MainWindow::showProjectName(const std::string& name) {
  project_name_ = ToQString(name);
  run_state_.clear();
  if (info_label_->text().startsWith(kSavedNote)) info_label_->setText(kIdleNote);
  updateTitle();
  project_label_->setText(ToQString(name));
}

void MainWindow::updateTitle() {
  bool unsaved = session_.unsaved();
  QString title = project_name_ + (unsaved ? QStringLiteral("*") : QString());
  if (!run_state_.isEmpty()) title += QStringLiteral(" — ") + run_state_;
  title = titled(title);
  if (title != windowTitle()) setWindowTitle(title);
  // "已保存 HH:MM" holds until the next change.
  if (unsaved && info_label_->text().startsWith(kSavedNote)) info_label_->setText(kIdleNote);
}

QString MainWindow::titled(const QString& text) const {
  if (!bus_ || bus_->instance() <= 1) return text;
  return text + QStringLiteral(" [%1]").arg(bus_->instance());
}

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && bus_) bus_->windowActivated();
}

bool MainWindow::start() {
  run();
  return runner().running();
}

bool MainWindow::toggleRecording() {
  bool before = recorder_->recording();
  record();
  return recorder_->recording() != before;
}

bool MainWindow::recording() const { return recorder_->recording(); }

bool MainWindow::openProject(const std::string& folder) {
  if (runner().busy() || !session_.workspace().OpenFolder(folder)) return false;
  session_.engine().Prepare();
  return true;
}

bool MainWindow::bind(platform::WindowHandle window) {
  if (!session_.desktop().isWindow(window)) return false;
  runner().setBoundWindow(window);
  return true;
}

void MainWindow::hotkeyFired(int id) {
  for (const Hotkey& hotkey : Hotkeys()) {
    if (hotkey.id == id) (this->*hotkey.action)();
  }
}

void MainWindow::pauseOrResume() {
  if (!runner().running()) return;
  if (runner().paused()) {
    runner().Resume();
  } else {
    runner().Pause();
  }
}

void MainWindow::step() {
  if (runner().paused()) runner().Step();
}

void MainWindow::runFromHere() {
  int row = currentRow();
  if (row < 0 || runner().running() || runner().busy() || refusedWhileRecording()) return;
  beforeRun();
  runner().StartRun(row);
  checkScript(true);
}

void MainWindow::toggleBreakpoint() { session_.breakpoints().toggle(currentRow()); }

void MainWindow::hotkeySettings() {
  if (AskHotkeys(session_)) info_label_->setText(QStringLiteral("热键已保存，下次启动时生效"));
}

void MainWindow::highlight(int row) {
  if (row < 0 || row >= model_->rowCount()) return;
  QModelIndex index = model_->index(row, 0);
  list_->selectionModel()->setCurrentIndex(
      index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  list_->scrollTo(index);
}

int MainWindow::currentRow() const {
  QModelIndex current = list_->selectionModel()->currentIndex();
  if (!current.isValid() || !list_->selectionModel()->isRowSelected(current.row(), {})) return -1;
  return current.row();
}

std::vector<int> MainWindow::selectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : list_->selectionModel()->selectedRows()) rows.push_back(index.row());
  return rows;
}

void MainWindow::openProject() {
  session_.workspace().OpenProject();
  session_.engine().Prepare();
}

void MainWindow::mergeImport() {
  WaitCursor wait;
  edit([&] { MergeImport(session_.workspace(), session_.rows(), session_.clipboard(), session_.dialogs()); });
}

void MainWindow::bindWindow() { PickWindow(editor_context_, this); }

void MainWindow::run() {
  // The script is checked as the run starts; what the check finds shows
  // when it is done.
  if (runner().running() || runner().busy() || refusedWhileRecording()) return;
  beforeRun();
  session_.engine().StartRun();
  checkScript(true);
}

void MainWindow::beforeRun() {
  if (run_watch_ && run_watch_->isVisible()) {
    run_watch_->prepareRun();
  } else {
    runner().setTraceSink(default_trace_);
    runner().keepRowStats(false);
  }
}

QSize MainWindow::framed(const QSize& size) const {
  // Not known before the window shows: taken to be the main window's.
  return size + (frameGeometry().size() - this->size());
}

RunWatch* MainWindow::runWatch() const { return run_watch_.data(); }

QListWidget* MainWindow::findingsList() const { return findings_ ? findings_->list() : nullptr; }

void MainWindow::openRunWatch() {
  if (!run_watch_) {
    run_watch_ = new RunWatch(runner(), session_.rows(), *model_, this);
    run_watch_->move(PlaceAmong(this, {editor_.data()}, framed(run_watch_->size())));
  }
  run_watch_->show();
  run_watch_->raise();
  run_watch_->refresh();
}

void MainWindow::checkScript(bool quiet_when_clean) {
  // Checked from a snapshot on a thread of its own: a start is never held
  // up, however long the script.
  check_.start(session_.rows().packed(), session_.workspace().dataFolder(), kFindingsShown,
               [this, quiet_when_clean](BackgroundCheck::Result result) {
                 inbox_.post([this, quiet_when_clean, result] { showFindings(result, quiet_when_clean); });
               });
}

void MainWindow::showFindings(const BackgroundCheck::Result& result, bool quiet_when_clean) {
  if (!findings_) findings_ = new FindingsWindow([this](int row) { highlight(row); }, this);
  ++checks_shown_;
  if (result.total == 0) {
    findings_->hide();
    if (!quiet_when_clean) info_label_->setText(QStringLiteral("检查完毕，没有发现问题"));
    return;
  }
  findings_->move(frameGeometry().left(), frameGeometry().bottom() - findings_->height());
  findings_->show(result);
}

void MainWindow::stop() {
  if (recorder_->recording()) endRecording();
  session_.engine().StopRun();
}

bool MainWindow::refusedWhileRecording() {
  // A run's own input would be recorded.
  if (!recorder_->recording()) return false;
  info_label_->setText(QStringLiteral("正在录制，结束录制后再运行"));
  return true;
}

bool MainWindow::ownInput(std::optional<platform::Point> press) const {
  // An open menu takes every press and key.
  if (QApplication::activePopupWidget()) return true;
  // The window the press fell on, as the screen stacks them.
  platform::WindowHandle under = press ? session_.desktop().windowFromPoint(*press) : platform::kNoWindow;
  QWidget* windows[] = {const_cast<MainWindow*>(this), editor_.data(), run_watch_.data(), findings_};
  for (QWidget* w : windows) {
    if (!w || !w->isVisible()) continue;
    if (press ? static_cast<platform::WindowHandle>(w->winId()) == under : w->isActiveWindow()) return true;
  }
  return false;
}

void MainWindow::record() {
  if (recorder_->recording()) {
    endRecording();
    return;
  }
  if (runner().running() || runner().busy()) {
    info_label_->setText(QStringLiteral("运行中不能录制"));
    return;
  }
  // The hotkeys start, stop and end things: none of them is recorded.
  GlobalSettings global = session_.workspace().globalSettings();
  std::set<int32_t> hotkeys;
  for (const Hotkey& hotkey : Hotkeys()) hotkeys.insert(HotkeyCode(hotkey, global));
  std::optional<Recorder::Settings> settings = RecordingSettings(session_, std::move(hotkeys));
  if (!settings) return;
  ++recording_step_;
  if (!recorder_->start(std::move(*settings))) {
    session_.dialogs().message("错误", "不能录制：" + session_.desktop().tapRefusal());
    return;
  }
  QString key = ToQString(global.hotkey("录制", "F9"));
  info_label_->setText(QStringLiteral("正在录制，按 %1 或 F6 结束").arg(key));
}

void MainWindow::endRecording() {
  recorder_->stop();
  info_label_->setText(QStringLiteral("录制结束，得到 %1 行").arg(recorder_->rowsMade()));
}

void MainWindow::recordingSettings() {
  ProjectWorkspace& workspace = session_.workspace();
  GlobalSettings global = workspace.globalSettings();
  std::optional<RecordingChoices> choices = AskRecordingChoices(this, ReadRecordingChoices(global));
  if (choices) workspace.reportSettingsWrite(WriteRecordingChoices(global, *choices), global.path());
}

void MainWindow::newProject() { session_.workspace().NewProject(); }

void MainWindow::saveProject() {
  if (!session_.save()) return;
  updateTitle();
  info_label_->setText(kSavedNote + QTime::currentTime().toString(QStringLiteral("HH:mm")));
}

void MainWindow::projectLoaded() {
  session_.projectLoaded();
  if (session_.offerEditsKeptAside()) info_label_->setText(QStringLiteral("已恢复未保存的修改，保存后生效"));
  updateTitle();
}

void MainWindow::openEditor() {
  if (session_.workspace().background()) {
    auto bound = [this] { return session_.desktop().isWindow(runner().boundWindow()); };
    if (!bound()) PickWindow(editor_context_, this);
    if (!bound()) return;
  }
  if (editor_) {
    if (editor_->isMinimized()) editor_->showNormal();
    editor_->raise();
    editor_->activateWindow();
    return;
  }
  editor_ = new EditorHost(editor_context_, panel_table_, this);
  editor_->move(PlaceAmong(this, {run_watch_.data()}, framed(editor_->size())));
  editor_->show();
}

}  // namespace quillon::ui
