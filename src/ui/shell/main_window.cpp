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
#include <QVBoxLayout>

#include <cstdlib>

#include "core/editing/editing.h"
#include "core/rows/row_texts.h"
#include "core/text/ascii.h"
#include "input/key_tables.h"
#include "ui/editor/editor_host.h"
#include "ui/editor/window_picker.h"
#include "ui/named.h"
#include "ui/shell/qt_dialogs.h"
#include "ui/shell/recorder.h"
#include "ui/shell/row_table_model.h"
#include "ui/shell/run_watch.h"

// The images of the windows live in a resource file linked into a static
// library: it has to be registered by name.
static void InitResources() { Q_INIT_RESOURCE(quillon); }

namespace quillon::ui {
namespace {

// The wait cursor while a longer list operation runs.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The global keys: F5 and F6 for good, the others as the user sets them
// under "热键" in the program's settings.
struct Hotkey {
  int id;
  const char* setting;  // nothing: the key cannot be changed
  const char* fallback;
  const char* what;      // as the messages name it
  const char* question;  // "热键设置" asks for the key with it
  const char* menu;
  void (MainWindow::*action)();
};
const Hotkey kHotkeys[] = {
    {1, nullptr, "F5", "启动", nullptr, "运行[F5键]", &MainWindow::run},
    {2, nullptr, "F6", "停止", nullptr, "停止[F6键]", &MainWindow::stop},
    {3, "暂停", "F7", "暂停", "暂停/继续的热键", "暂停/继续[F7键]", &MainWindow::pauseOrResume},
    {4, "单步", "F8", "单步", "单步的热键", "单步[F8键]", &MainWindow::step},
    {5, "录制", "F9", "录制", "录制的热键", "录制[F9键]", &MainWindow::record},
};

std::string HotkeyName(const Hotkey& hotkey, const GlobalSettings& settings) {
  return hotkey.setting ? settings.hotkey(hotkey.setting, hotkey.fallback) : hotkey.fallback;
}

int32_t HotkeyCode(const Hotkey& hotkey, const GlobalSettings& settings) {
  return input::KeyNameToCode(HotkeyName(hotkey, settings) + "键");
}

// The entries of the list's context menu, with the letter that does the
// same with Ctrl in the list.
struct ListEntry {
  const char* text;
  int key;  // 0: none
  void (MainWindow::*action)();
};
const ListEntry kListEntries[] = {
    {"复制[ctrl+c]", Qt::Key_C, &MainWindow::copyRows},
    {"黏贴[ctrl+v]", Qt::Key_V, &MainWindow::pasteRows},
    {"剪切[ctrl+x]", Qt::Key_X, &MainWindow::cutRows},
    {"删除[ctrl+d]", Qt::Key_D, &MainWindow::deleteRows},
    {"修改", 0, &MainWindow::modifyParameter},
    {"插入状态[ctrl+a]", Qt::Key_A, &MainWindow::insertModeOn},
    {"取消插入[ctrl+z]", Qt::Key_Z, &MainWindow::insertModeOff},
    {"从此行运行", 0, &MainWindow::runFromHere},
    {"断点", 0, &MainWindow::toggleBreakpoint},
    {"上移", 0, &MainWindow::moveUp},
    {"下移", 0, &MainWindow::moveDown},
};

const ListEntry* ListShortcut(int key) {
  for (const ListEntry& entry : kListEntries) {
    if (entry.key != 0 && entry.key == key) return &entry;
  }
  return nullptr;
}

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
  insert_radio_->setAttribute(Qt::WA_TransparentForMouseEvents);  // it shows the state only
  insert_radio_->setFocusPolicy(Qt::NoFocus);
  project_label_ = Named(new QLabel(central), "透明标签_当前项目");
  project_label_->setGeometry(82, 0, 120, 20);
  info_label_ = Named(new QLabel(QStringLiteral("F5 运行　F6 停止"), central), "透明标签1");
  info_label_->setGeometry(201, 0, 585, 20);
  hotkey_label_ = Named(new QLabel(central), "标签_热键反馈");
  hotkey_label_->setGeometry(0, 0, 0, 0);
  buildList();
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

void MainWindow::buildList() {
  QWidget* central = centralWidget();
  fitCommandColumn();
  model_ = new RowTableModel(session_.rows(), this);
  list_ = Named(new QTableView(central), "超级列表框1");
  list_->setGeometry(0, 20, kDesignWidth, 528);
  SetUpList(list_, model_, column_widths_);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->installEventFilter(this);
  list_viewport_ = list_->viewport();
  list_viewport_->installEventFilter(this);
  connect(model_, &RowTableModel::highlightRequested, this, &MainWindow::highlight);
  // Rows dragged within the list move there (and can be undone).
  list_->setDragEnabled(true);
  list_->setAcceptDrops(true);
  list_->setDragDropMode(QAbstractItemView::InternalMove);
  list_->setDefaultDropAction(Qt::MoveAction);
  list_->setDropIndicatorShown(true);
  connect(model_, &RowTableModel::rowsDropped, this, [this](std::vector<int> rows, int before) {
    if (runner().busy()) return;
    std::vector<int> places;
    edit([&] { places = MoveRowsTo(session_.rows(), rows, before); });
    selectRows(places);
  }, Qt::QueuedConnection);  // after the view is done with the drop
  connect(model_, &RowTableModel::scrollRequested, this, [this](int row) { list_->scrollTo(model_->index(row, 0)); });

  // The row clipboard is a list of its own, out of sight.
  clipboard_model_ = new RowTableModel(session_.clipboard(), this);
  clipboard_list_ = Named(new QTableView(central), "超级列表框_剪辑版");
  SetUpList(clipboard_list_, clipboard_model_, column_widths_);
  clipboard_list_->setGeometry(-2000, -2000, 100, 100);
  clipboard_list_->hide();

  context_menu_ = Named(new QMenu(QStringLiteral("右键指令"), this), "右键指令");
  for (const ListEntry& entry : kListEntries) {
    QAction* action = context_menu_->addAction(QString::fromUtf8(entry.text));
    action->setObjectName(QString::fromUtf8(entry.text));
    connect(action, &QAction::triggered, this, entry.action);
  }
  connect(list_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { context_menu_->popup(list_->viewport()->mapToGlobal(at)); });
}

void MainWindow::buildMenus() {
  auto add = [this](QMenu* menu, const char* text, auto slot) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::fromUtf8(text));
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  QMenu* main = Named(menuBar()->addMenu(QStringLiteral("菜单")), "菜单");
  add(main, "导入", &MainWindow::openProject);
  add(main, "导入合并", &MainWindow::mergeImport);
  add(main, "绑定窗口", &MainWindow::bindWindow);
  for (const Hotkey& hotkey : kHotkeys) add(main, hotkey.menu, hotkey.action);
  add(main, "录制设置", &MainWindow::recordingSettings);
  add(main, "从此行运行", &MainWindow::runFromHere);
  add(main, "检查脚本", [this] { checkScript(); });
  add(main, "运行观察", &MainWindow::openRunWatch);
  add(main, "热键设置", &MainWindow::hotkeySettings);
  QMenu* edit = Named(menuBar()->addMenu(QStringLiteral("编辑")), "编辑");
  add(edit, "新建", &MainWindow::newProject);
  add(edit, "保存", &MainWindow::saveProject);
  add(edit, "清空", &MainWindow::clearRows);
  add(edit, "载入指令窗口", &MainWindow::openEditor);
  add(edit, "撤销[ctrl+alt+z]", &MainWindow::undo)->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Z")));
  add(edit, "重做[ctrl+alt+y]", &MainWindow::redo)->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Y")));
  QMenu* help = Named(menuBar()->addMenu(QStringLiteral("帮助")), "帮助");
  Dialogs& dialogs = session_.dialogs();
  add(help, "赞助作者", [&dialogs] {
    dialogs.message("赞助作者",
                    "Quillon 是开放源代码的桌面自动化工具。\r\n喜欢它的话，请把它介绍给需要的人，"
                    "或者为它报告问题、改进代码。");
  });
  add(help, "版本信息", [&dialogs] { dialogs.message("版本信息", "1.33版"); });
  add(help, "QQ群", [&dialogs] { dialogs.message("QQ群", "Quillon 没有 QQ 群。\r\n问题与建议请提交到项目的问题列表。"); });
}

void MainWindow::registerHotkeys() {
  auto fired = [this](int id) {
    // The key arrives on the desktop's thread: hand it to this window's.
    inbox_.post([this, id] { hotkeyFired(id); });
  };
  GlobalSettings settings = session_.workspace().globalSettings();
  for (const Hotkey& hotkey : kHotkeys) {
    int32_t vk = HotkeyCode(hotkey, settings);
    if (vk == 0 || session_.desktop().registerHotkey(hotkey.id, vk, fired)) continue;
    std::string name = HotkeyName(hotkey, settings);
    session_.dialogs().message("", std::string(hotkey.what) + "热键 " + name + " 注册失败\r\n其他软件正在占用" + name +
                                       "热键");
  }
}

bool MainWindow::startUp() {
  registerHotkeys();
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
  inbox_.post([this, text] { setWindowTitle(text); });
}

void MainWindow::showProjectName(const std::string& name) {
  setWindowTitle(ToQString(name));
  project_label_->setText(ToQString(name));
}

void MainWindow::hotkeyFired(int id) {
  for (const Hotkey& hotkey : kHotkeys) {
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
  ProjectWorkspace& workspace = session_.workspace();
  GlobalSettings settings = workspace.globalSettings();
  for (const Hotkey& hotkey : kHotkeys) {
    if (!hotkey.setting) continue;
    std::optional<std::string> answer =
        session_.dialogs().askText(hotkey.question, HotkeyName(hotkey, settings));
    if (!answer) return;
    std::string name = std::string(TrimBlanks(*answer));
    int32_t vk = input::KeyNameToCode(name + "键");
    bool fixed = std::any_of(std::begin(kHotkeys), std::end(kHotkeys),
                             [&](const Hotkey& other) { return !other.setting && HotkeyCode(other, settings) == vk; });
    if (vk == 0 || fixed) {
      session_.dialogs().message("错误", "「" + name + "」不能作为热键，请输入 F1 到 F12 之类的键名（F5、F6 除外）");
      return;
    }
    workspace.reportSettingsWrite(settings.setHotkey(hotkey.setting, name), settings.path());
  }
  info_label_->setText(QStringLiteral("热键已保存，下次启动时生效"));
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

RunWatch* MainWindow::runWatch() const { return run_watch_.data(); }

void MainWindow::openRunWatch() {
  if (!run_watch_) {
    run_watch_ = new RunWatch(runner(), session_.rows(), *model_, this);
    run_watch_->move(PlaceBeside(this, run_watch_->size()));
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
  if (!findings_) {
    findings_ = Named(new QWidget(this, Qt::Tool), "检查结果");
    findings_->setWindowTitle(QStringLiteral("检查结果"));
    auto* layout = new QVBoxLayout(findings_);
    findings_list_ = Named(new QListWidget(findings_), "列表框_检查结果");
    layout->addWidget(findings_list_);
    findings_->resize(520, 220);
    auto lead = [this](QListWidgetItem* item) {
      QVariant row = item->data(Qt::UserRole);
      if (row.isValid()) highlight(row.toInt());
    };
    connect(findings_list_, &QListWidget::itemActivated, this, lead);
    connect(findings_list_, &QListWidget::itemClicked, this, lead);
  }
  findings_list_->clear();
  for (const Finding& finding : result.first) {
    auto* item = new QListWidgetItem(ToQString(FindingLine(finding)), findings_list_);
    item->setData(Qt::UserRole, finding.row);
  }
  if (result.total > result.first.size()) {
    new QListWidgetItem(QStringLiteral("……共 %1 条，只列出前 %2 条").arg(result.total).arg(result.first.size()),
                        findings_list_);
  }
  ++checks_shown_;
  if (result.total == 0) {
    findings_->hide();
    if (!quiet_when_clean) info_label_->setText(QStringLiteral("检查完毕，没有发现问题"));
  } else {
    findings_->move(frameGeometry().left(), frameGeometry().bottom() - findings_->height());
    findings_->show();
    findings_->raise();
  }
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
  for (const Hotkey& hotkey : kHotkeys) hotkeys.insert(HotkeyCode(hotkey, global));
  std::optional<Recorder::Settings> settings = RecordingSettings(session_, std::move(hotkeys));
  if (!settings) return;
  ++recording_step_;
  if (!recorder_->start(std::move(*settings))) {
    session_.dialogs().message("错误", "不能录制：X 服务器没有 RECORD 扩展");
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
  info_label_->setText(QStringLiteral("已保存 ") + QTime::currentTime().toString(QStringLiteral("HH:mm")));
}

void MainWindow::projectLoaded() {
  session_.projectLoaded();
  if (session_.offerEditsKeptAside()) info_label_->setText(QStringLiteral("已恢复未保存的修改，保存后生效"));
}

void MainWindow::clearRows() {
  edit([&] { ClearRows(session_.rows(), session_.cursor()); });
  session_.breakpoints().clear();
  insert_radio_->setChecked(session_.cursor().insertMode);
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
  editor_->move(PlaceBeside(this, editor_->frameGeometry().size()));
  editor_->show();
}

void MainWindow::copyRows() {
  WaitCursor wait;
  CopyRows(session_.rows(), session_.clipboard(), selectedRows());
}

void MainWindow::pasteRows() {
  WaitCursor wait;
  edit([&] { PasteRows(session_.rows(), session_.clipboard(), session_.cursor()); });
}

void MainWindow::cutRows() {
  edit([&] { CutRows(session_.rows(), session_.clipboard(), session_.cursor(), selectedRows()); });
  insert_radio_->setChecked(session_.cursor().insertMode);
}

void MainWindow::deleteRows() {
  edit([&] { DeleteRows(session_.rows(), session_.cursor(), selectedRows()); });
  insert_radio_->setChecked(session_.cursor().insertMode);
}

void MainWindow::modifyParameter() {
  edit([&] { ModifyParameter(session_.rows(), currentRow(), session_.dialogs()); });
}

template <typename Edit>
void MainWindow::edit(Edit&& change) {
  EditHistory::Step step(session_.history(), session_.rows());
  change();
}

void MainWindow::undo() {
  // A run reads the rows by their places: they do not move under it.
  if (runner().busy()) {
    info_label_->setText(QStringLiteral("运行中不能撤销"));
    return;
  }
  if (!session_.history().undo(session_.rows())) info_label_->setText(QStringLiteral("没有可以撤销的修改"));
}

void MainWindow::redo() {
  if (runner().busy()) {
    info_label_->setText(QStringLiteral("运行中不能重做"));
    return;
  }
  if (!session_.history().redo(session_.rows())) info_label_->setText(QStringLiteral("没有可以重做的修改"));
}

void MainWindow::moveRows(bool up) {
  std::vector<int> places;
  edit([&] { places = MoveRows(session_.rows(), selectedRows(), up); });
  selectRows(places);
}

void MainWindow::selectRows(const std::vector<int>& places) {
  QItemSelectionModel* selection = list_->selectionModel();
  selection->clearSelection();
  for (int row : places) {
    selection->select(model_->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  if (!places.empty()) {
    selection->setCurrentIndex(model_->index(places.front(), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

void MainWindow::insertModeOn() {
  InsertModeOn(session_.cursor(), currentRow());
  insert_radio_->setChecked(true);
}

void MainWindow::insertModeOff() {
  InsertModeOff(session_.cursor());
  insert_radio_->setChecked(false);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    auto* key = static_cast<QKeyEvent*>(event);
    const ListEntry* shortcut = ListShortcut(key->key());
    // The shortcut acts when its letter comes up, if Ctrl alone was held
    // when the letter went down (Ctrl with Shift or Alt does nothing here);
    // which of the two keys the user lets go first does not matter.
    bool ctrl_only = (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (shortcut && event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
      shortcut_down_ = ctrl_only ? key->key() : 0;
    }
    if (shortcut && event->type() == QEvent::KeyRelease && !key->isAutoRepeat() && shortcut_down_ == key->key()) {
      shortcut_down_ = 0;
      (this->*shortcut->action)();
      return true;
    }
    if (shortcut && (ctrl_only || shortcut_down_ == key->key())) return true;  // not the list's own select-all
  }
  if (watched == list_viewport_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // Read the row once the list has handled the click: a click below the
    // last row leaves no row selected, and the insert position then goes to
    // the end.
    QMetaObject::invokeMethod(this, [this] { ListClicked(session_.cursor(), currentRow()); }, Qt::QueuedConnection);
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace quillon::ui
