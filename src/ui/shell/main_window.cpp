#include "ui/shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QScreen>
#include <QTime>
#include <QTimer>

#include <cstdlib>

#include "core/editing/editing.h"
#include "core/project/script_file.h"
#include "core/text/file_io.h"
#include "core/rows/params.h"
#include "core/rows/row_texts.h"
#include "core/text/ascii.h"
#include "input/key_tables.h"
#include "runner/script_check.h"
#include "ui/editor/editor_host.h"
#include "ui/editor/window_picker.h"
#include "ui/shell/qt_dialogs.h"
#include "ui/shell/recorder.h"
#include "ui/shell/row_table_model.h"
#include "ui/shell/run_watch.h"
#include "ui/named.h"

// The images of the windows live in a resource file linked into a static
// library: it has to be registered by name.
static void InitResources() { Q_INIT_RESOURCE(quillon); }

namespace quillon::ui {
namespace {

constexpr int kDesignWidth = 800;
constexpr int kDesignHeight = 600;
constexpr int kColumnWidths[kColumnCount] = {135, 70, 135, 100, 100, 100, 100, 53};

// The wait cursor while a longer list operation runs.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// Moves the breakpoints with the rows above which rows come and go.
class MainWindow::BreakpointShift : public RowObserver {
 public:
  explicit BreakpointShift(MainWindow& window) : window_(window) {}
  // (A script read anew brings its project's breakpoints, undo and moves
  // keep them where they are, "清空" clears them.)
  void rowInserted(int row) override { shift(row, +1); }
  void rowRemoved(int row) override {
    window_.breakpoints_.erase(row);
    shift(row + 1, -1);
  }

 private:
  void shift(int from, int by) {
    std::set<int> moved;
    bool changed = false;
    for (int b : window_.breakpoints_) {
      moved.insert(b >= from ? b + by : b);
      changed = changed || b >= from;
    }
    window_.breakpoints_ = std::move(moved);
    if (changed) window_.inbox_.post([w = &window_] { w->breakpointsChanged(); });
  }
  MainWindow& window_;
};

MainWindow::MainWindow(platform::Desktop& desktop, Dialogs& dialogs, std::filesystem::path program_folder,
                       QWidget* parent)
    : QMainWindow(parent),
      desktop_(desktop),
      dialogs_(dialogs),
      workspace_(std::move(program_folder), rows_, dialogs_),
      engine_(rows_, workspace_, dialogs_, desktop_, plugins::MakeComponents(desktop_)),
      editor_context_{rows_,    cursor_,  workspace_,          engine_,        desktop_,
                      dialogs_, selected_node_text_, picked_window_, pictures_, history_} {
  InitResources();
  setObjectName(QStringLiteral("MainWindow"));
  runner().addObserver(this);
  layout_timer_ = new QTimer(this);
  layout_timer_->setSingleShot(true);
  layout_timer_->setInterval(500);
  connect(layout_timer_, &QTimer::timeout, this, &MainWindow::saveLayout);
  workspace_.onDisplayNameChanged = [this](const std::string& name) { showProjectName(name); };
  workspace_.onNotice = [this](const std::string& notice) { info_label_->setText(ToQString(notice)); };
  workspace_.onProjectLoaded = [this] { projectLoaded(); };
  workspace_.mayReplaceRows = [this] { return mayDropEdits(); };
  // While the script has unsaved edits, they are kept aside every 30 s.
  recovery_timer_ = new QTimer(this);
  recovery_timer_->setInterval(30000);
  connect(recovery_timer_, &QTimer::timeout, this, &MainWindow::saveRecovery);
  recovery_timer_->start();
  recorder_ = new Recorder(
      desktop_,
      [this](ScriptRow row) {
        // One undo takes the whole recording back.
        EditHistory::Step step(history_, rows_, recording_step_);
        int index = AddRow(rows_, cursor_, std::move(row));
        rows_.highlight(index);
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
  // The views and models watch the stores, which go with this object's
  // members, before its child widgets would go.
  rows_.removeObserver(breakpoint_shift_.get());
  list_->removeEventFilter(this);
  list_->viewport()->removeEventFilter(this);
  delete list_;
  delete clipboard_list_;
  delete model_;
  delete clipboard_model_;
}

void MainWindow::fitCommandColumn() {
  std::copy(std::begin(kColumnWidths), std::end(kColumnWidths), column_widths_.begin());
  // The command column shows every command name whole at the font in use;
  // what it needs more is taken from the parameter columns, which grow
  // with the window.
  QFontMetrics metrics(font());
  int needed = 0;
  for (std::string_view name : kCommandNames) needed = std::max(needed, metrics.horizontalAdvance(ToQString(name)));
  int extra = std::max(0, needed + 16 - column_widths_[1]);
  column_widths_[1] += extra;
  for (int c = 2; c <= 5 && extra > 0; ++c) {
    int share = (extra + (5 - c)) / (6 - c);  // what is left, over the columns left
    column_widths_[static_cast<size_t>(c)] -= share;
    extra -= share;
  }
}

void MainWindow::buildList() {
  QWidget* central = centralWidget();
  auto setup = [&](QTableView* view, RowTableModel* model) {
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->setWordWrap(false);
    for (int c = 0; c < kColumnCount; ++c) view->setColumnWidth(c, column_widths_[static_cast<size_t>(c)]);
  };
  fitCommandColumn();
  model_ = new RowTableModel(rows_, this);
  list_ = Named(new QTableView(central), "超级列表框1");
  list_->setGeometry(0, 20, kDesignWidth, 528);
  setup(list_, model_);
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
    edit([&] { places = MoveRowsTo(rows_, rows, before); });
    selectRows(places);
  }, Qt::QueuedConnection);  // after the view is done with the drop
  breakpoint_shift_ = std::make_unique<BreakpointShift>(*this);
  rows_.addObserver(breakpoint_shift_.get());
  connect(model_, &RowTableModel::scrollRequested, this, [this](int row) { list_->scrollTo(model_->index(row, 0)); });

  // The row clipboard is a list of its own, out of sight.
  clipboard_model_ = new RowTableModel(clipboard_, this);
  clipboard_list_ = Named(new QTableView(central), "超级列表框_剪辑版");
  setup(clipboard_list_, clipboard_model_);
  clipboard_list_->setGeometry(-2000, -2000, 100, 100);
  clipboard_list_->hide();

  context_menu_ = Named(new QMenu(QStringLiteral("右键指令"), this), "右键指令");
  const std::pair<const char*, void (MainWindow::*)()> entries[] = {
      {"复制[ctrl+c]", &MainWindow::copyRows},        {"黏贴[ctrl+v]", &MainWindow::pasteRows},
      {"剪切[ctrl+x]", &MainWindow::cutRows},         {"删除[ctrl+d]", &MainWindow::deleteRows},
      {"修改", &MainWindow::modifyParameter},         {"插入状态[ctrl+a]", &MainWindow::insertModeOn},
      {"取消插入[ctrl+z]", &MainWindow::insertModeOff}, {"从此行运行", &MainWindow::runFromHere},
      {"断点", &MainWindow::toggleBreakpoint}, {"上移", &MainWindow::moveUp},
      {"下移", &MainWindow::moveDown}};
  for (const auto& [text, slot] : entries) {
    QAction* action = context_menu_->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::fromUtf8(text));
    connect(action, &QAction::triggered, this, slot);
  }
  connect(list_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { context_menu_->popup(list_->viewport()->mapToGlobal(at)); });
}

void MainWindow::buildMenus() {
  auto add = [this](QMenu* menu, const char* text, auto slot) {
    QAction* action = menu->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::fromUtf8(text));
    connect(action, &QAction::triggered, this, slot);
  };
  QMenu* main = Named(menuBar()->addMenu(QStringLiteral("菜单")), "菜单");
  add(main, "导入", &MainWindow::openProject);
  add(main, "导入合并", &MainWindow::mergeImport);
  add(main, "绑定窗口", &MainWindow::bindWindow);
  add(main, "运行[F5键]", &MainWindow::run);
  add(main, "停止[F6键]", &MainWindow::stop);
  add(main, "暂停/继续[F7键]", &MainWindow::pauseOrResume);
  add(main, "单步[F8键]", &MainWindow::step);
  add(main, "录制[F9键]", &MainWindow::record);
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
  add(edit, "撤销[ctrl+alt+z]", &MainWindow::undo);
  add(edit, "重做[ctrl+alt+y]", &MainWindow::redo);
  for (QAction* a : edit->actions()) {
    if (a->objectName() == QStringLiteral("撤销[ctrl+alt+z]")) a->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Z")));
    if (a->objectName() == QStringLiteral("重做[ctrl+alt+y]")) a->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+Y")));
  }
  QMenu* help = Named(menuBar()->addMenu(QStringLiteral("帮助")), "帮助");
  add(help, "赞助作者", [this] {
    dialogs_.message("赞助作者",
                     "Quillon 是开放源代码的桌面自动化工具。\r\n喜欢它的话，请把它介绍给需要的人，"
                     "或者为它报告问题、改进代码。");
  });
  add(help, "版本信息", [this] { dialogs_.message("版本信息", "1.33版"); });
  add(help, "QQ群", [this] {
    dialogs_.message("QQ群", "Quillon 没有 QQ 群。\r\n问题与建议请提交到项目的问题列表。");
  });
}

bool MainWindow::startUp() {
  auto hotkey = [this](int id) {
    // The key arrives on the desktop's thread: hand it to this window's.
    inbox_.post([this, id] { hotkeyFired(id); });
  };
  bool start = desktop_.registerHotkey(kHotkeyStart, 0x74, hotkey);
  bool stop = desktop_.registerHotkey(kHotkeyStop, 0x75, hotkey);
  if (!start) dialogs_.message("", "启动热键 F5 注册失败\r\n其他软件正在占用F5热键");
  if (!stop) dialogs_.message("", "停止热键 F6 注册失败\r\n其他软件正在占用F6热键");
  // Pausing and stepping, on keys of the user's choice (F7 and F8 at first).
  for (auto [id, key, fallback, what] : {std::tuple{kHotkeyPause, "暂停", "F7", "暂停"},
                                         std::tuple{kHotkeyStep, "单步", "F8", "单步"},
                                         std::tuple{kHotkeyRecord, "录制", "F9", "录制"}}) {
    std::string name = workspace_.globalSettings().hotkey(key, fallback);
    int32_t vk = input::KeyNameToCode(name + "键");
    if (vk == 0 || desktop_.registerHotkey(id, vk, hotkey)) continue;
    dialogs_.message("", std::string(what) + "热键 " + name + " 注册失败\r\n其他软件正在占用" + name + "热键");
  }

  cursor_.position = -1;
  std::string path = workspace_.globalSettings().projectPath();
  if (path.empty()) {
    workspace_.NewProject();
    path = workspace_.currentPath();
    if (path.empty()) return false;
  }
  if (std::optional<std::string> error = workspace_.LoadProject(path)) {
    dialogs_.message("错误", *error);
    workspace_.setCurrentPath(path);
    workspace_.setBackground(ProjectSettings(path).background());
    showProjectName(ProjectDisplayName(path));
  }
  // A recorded folder that was deleted comes back, empty, with its data folder.
  EnsureDataFolder(path);
  runner().setBoundWindow(platform::kNoWindow);
  engine_.Prepare();

  // The remembered size, as far as the screen has room for it, centred on
  // the screen with the title and the menus on it.
  GlobalSettings::Size size = workspace_.globalSettings().windowSize();
  QSize room = this->room();
  resize(std::min(size.width, room.width()), std::min(size.height, room.height()));
  applyLayout();
  saveLayout();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    QSize frame = frameGeometry().size();
    move(std::max(area.left(), area.left() + (area.width() - frame.width()) / 2),
         std::max(area.top(), area.top() + (area.height() - frame.height()) / 2));
  }
  return true;
}

QSize MainWindow::room() const {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {kDesignWidth, kDesignHeight};
  QSize frame = frameGeometry().size() - size();
  return screen->availableGeometry().size() - frame;
}

void MainWindow::applyLayout() {
  if (laying_out_) return;
  laying_out_ = true;
  int w = width(), h = height();
  if (w > kDesignWidth) {
    int e = (w - kDesignWidth) / 5;
    for (int c = 2; c <= 5; ++c) list_->setColumnWidth(c, e + column_widths_[static_cast<size_t>(c)]);
  }
  // The window never stays smaller than 800 x 600, unless the screen is
  // smaller; the list follows it.
  QSize smallest = QSize(kDesignWidth, kDesignHeight).boundedTo(room());
  int target_w = std::max(w, smallest.width()), target_h = std::max(h, smallest.height());
  if (target_w != w || target_h != h) resize(target_w, target_h);
  list_->resize(target_w, target_h - 72);
  // Resizing comes in bursts of events: the size is written once the burst
  // is over (and when the window closes), not for every event.
  layout_timer_->start();
  laying_out_ = false;
}

void MainWindow::saveLayout() {
  layout_timer_->stop();
  GlobalSettings::Size size{width(), height()};
  if (saved_size_ && saved_size_->width == size.width && saved_size_->height == size.height) return;
  GlobalSettings settings = workspace_.globalSettings();
  if (settings.setWindowSize(size)) {
    saved_size_ = size;
    size_write_failed_ = false;
  } else if (!size_write_failed_) {
    // Said once, not after every resize, until a write works again.
    size_write_failed_ = true;
    workspace_.reportSettingsWrite(false, settings.path());
  }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  applyLayout();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A run still going is asked to stop; a handler that does not come back
  // soon (a long typing, say) is not waited for: the program then ends at
  // once, before anything it uses is freed.
  saveLayout();
  // Closing does not save the script; its unsaved edits are kept aside and
  // offered back when the project opens next.
  recovery_writer_.wait();
  saveRecovery();
  recovery_writer_.wait();
  if (!endRun()) {
    std::fflush(nullptr);
    std::_Exit(0);
  }
  if (editor_) editor_->close();
  event->accept();
}

bool MainWindow::endRun() {
  engine_.StopRun();
  if (!runner().busy()) return true;
  // The window's events keep coming meanwhile, so a message the run waits
  // on is answered (at once: the dialogs are shut) and the run can end.
  dialogs_.shutDown();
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
  if (id == kHotkeyStart) run();
  if (id == kHotkeyStop) stop();
  if (id == kHotkeyPause) pauseOrResume();
  if (id == kHotkeyStep) step();
  if (id == kHotkeyRecord) record();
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

void MainWindow::toggleBreakpoint() {
  int row = currentRow();
  if (row < 0) return;
  if (!breakpoints_.erase(row)) breakpoints_.insert(row);
  breakpointsChanged();
}

void MainWindow::breakpointsChanged() {
  runner().setBreakpoints({breakpoints_.begin(), breakpoints_.end()});
  model_->setMarkedRows(breakpoints_);
  std::string text;
  for (int b : breakpoints_) text += (text.empty() ? "" : ",") + std::to_string(b + 1);
  ProjectSettings settings = workspace_.projectSettings();
  if (!workspace_.currentPath().empty()) workspace_.reportSettingsWrite(settings.setBreakpoints(text), settings.path());
}

void MainWindow::loadBreakpoints() {
  breakpoints_.clear();
  std::string stored = workspace_.projectSettings().breakpoints();  // the pieces point into it
  for (std::string_view piece : Split(stored, ",")) {
    int row = ParseInt(piece);
    if (row >= 1) breakpoints_.insert(row - 1);
  }
  runner().setBreakpoints({breakpoints_.begin(), breakpoints_.end()});
  model_->setMarkedRows(breakpoints_);
}

void MainWindow::hotkeySettings() {
  GlobalSettings settings = workspace_.globalSettings();
  for (auto [key, fallback, title] : {std::tuple{"暂停", "F7", "暂停/继续的热键"}, std::tuple{"单步", "F8", "单步的热键"},
                                      std::tuple{"录制", "F9", "录制的热键"}}) {
    std::optional<std::string> answer = dialogs_.askText(title, settings.hotkey(key, fallback));
    if (!answer) return;
    std::string name = std::string(TrimBlanks(*answer));
    int32_t vk = input::KeyNameToCode(name + "键");
    if (vk == 0 || vk == 0x74 || vk == 0x75) {
      dialogs_.message("错误", "「" + name + "」不能作为热键，请输入 F1 到 F12 之类的键名（F5、F6 除外）");
      return;
    }
    workspace_.reportSettingsWrite(settings.setHotkey(key, name), settings.path());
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
  workspace_.OpenProject();
  engine_.Prepare();
}

void MainWindow::mergeImport() {
  WaitCursor wait;
  edit([&] { MergeImport(workspace_, rows_, clipboard_, dialogs_); });
}

void MainWindow::bindWindow() { PickWindow(editor_context_, this); }

void MainWindow::run() {
  // A start checks the script first; what it finds is shown, and the run
  // starts all the same.
  if (runner().running() || runner().busy() || refusedWhileRecording()) return;
  beforeRun();
  engine_.StartRun();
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
    run_watch_ = new RunWatch(runner(), rows_, *model_, this);
    QRect area = screen() ? screen()->availableGeometry() : QRect();
    run_watch_->move(PlaceBeside(frameGeometry(), menuBar()->geometry().bottom() + 1, run_watch_->size(), area));
  }
  run_watch_->show();
  run_watch_->raise();
  run_watch_->refresh();
}

void MainWindow::checkScript(bool quiet_when_clean) {
  // Checked from a snapshot on a thread of its own: a start is never held
  // up, however long the script.
  check_.start(rows_.packed(), workspace_.dataFolder(), kFindingsShown,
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
  engine_.StopRun();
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
  platform::WindowHandle under = press ? desktop_.windowFromPoint(*press) : platform::kNoWindow;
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
  GlobalSettings global = workspace_.globalSettings();
  RecordingChoices choices = ReadRecordingChoices(global);
  Recorder::Settings settings;
  settings.options.pauses = choices.pauses;
  settings.options.pause_cap = choices.pause_cap;
  settings.options.similarity = choices.similarity;
  settings.pictures = choices.pictures;
  settings.data_folder = workspace_.dataFolder();
  settings.options.taken_names = ScriptVariables(rows_.packed());
  // The hotkeys start, stop and end things: none of them is recorded.
  settings.options.ignored_keys = {0x74, 0x75};
  for (auto [key, fallback] : {std::pair{"暂停", "F7"}, std::pair{"单步", "F8"}, std::pair{"录制", "F9"}}) {
    if (int32_t vk = input::KeyNameToCode(global.hotkey(key, fallback) + "键")) settings.options.ignored_keys.insert(vk);
  }
  if (workspace_.background()) {
    settings.bound = runner().boundWindow();
    std::optional<platform::Rect> frame = desktop_.windowRect(settings.bound);
    if (settings.bound == platform::kNoWindow || !frame) {
      dialogs_.message("错误", "后台录制要先绑定窗口");
      return;
    }
    settings.options.background = true;
    settings.options.origin = {frame->left, frame->top};
  }
  ++recording_step_;
  if (!recorder_->start(std::move(settings))) {
    dialogs_.message("错误", "不能录制：X 服务器没有 RECORD 扩展");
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
  GlobalSettings global = workspace_.globalSettings();
  std::optional<RecordingChoices> choices = AskRecordingChoices(this, ReadRecordingChoices(global));
  if (choices) workspace_.reportSettingsWrite(WriteRecordingChoices(global, *choices), global.path());
}

void MainWindow::newProject() { workspace_.NewProject(); }

void MainWindow::saveProject() { save(); }

bool MainWindow::save() {
  if (!workspace_.SaveProject()) return false;
  edits_.clean();
  dropRecovery();
  info_label_->setText(QStringLiteral("已保存 ") + QTime::currentTime().toString(QStringLiteral("HH:mm")));
  return true;
}

bool MainWindow::mayDropEdits() {
  if (!edits_.changed()) return true;
  std::optional<int> answer = dialogs_.askChoice("提示", "当前脚本有未保存的修改，是否保存？", "保存", "不保存");
  if (!answer) return false;
  if (*answer == 0) return save();
  dropRecovery();
  return true;
}

void MainWindow::projectLoaded() {
  edits_.clean();
  history_.clear();
  loadBreakpoints();
  recovery_writer_.wait();
  std::filesystem::path recovery = RecoveryPath(workspace_.currentPath());
  if (!IsRegularFile(recovery)) return;
  std::error_code ec;
  if (!dialogs_.askYesNo("恢复", "上次关闭时有未保存的修改。\r\n恢复未保存的修改?")) {
    std::filesystem::remove(recovery, ec);
    return;
  }
  FileBytes bytes = ReadFileBytes(recovery);
  if (!bytes.bytes) {
    dialogs_.message("错误", recovery.string() + ": " + bytes.error);
    return;
  }
  LoadScriptFile(*bytes.bytes, rows_);
  edits_.markChanged();  // restored, still not saved
  info_label_->setText(QStringLiteral("已恢复未保存的修改，保存后生效"));
}

void MainWindow::saveRecovery() {
  std::string project = workspace_.currentPath();
  uint64_t edits = edits_.edits();
  if (!edits_.changed() || edits == edits_kept_aside_ || project.empty() || !IsDirectory(project)) return;
  // Written from a snapshot on a thread of its own; a write still going
  // is not waited for: the next tick takes the edits made meanwhile.
  if (recovery_writer_.start(rows_.packed(), RecoveryPath(project))) edits_kept_aside_ = edits;
}

void MainWindow::dropRecovery() {
  recovery_writer_.wait();
  std::error_code ec;
  std::filesystem::remove(RecoveryPath(workspace_.currentPath()), ec);
}

void MainWindow::clearRows() {
  edit([&] { ClearRows(rows_, cursor_); });
  breakpoints_.clear();
  breakpointsChanged();
  insert_radio_->setChecked(cursor_.insertMode);
}

void MainWindow::openEditor() {
  if (workspace_.background()) {
    auto bound = [this] { return desktop_.isWindow(runner().boundWindow()); };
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
  QRect area = screen() ? screen()->availableGeometry() : QRect();
  editor_->move(PlaceBeside(frameGeometry(), menuBar()->geometry().bottom() + 1, editor_->frameGeometry().size(), area));
  editor_->show();
}

QPoint PlaceBeside(const QRect& main, int menu_bottom, const QSize& size, const QRect& area) {
  if (area.isEmpty()) return main.topLeft();
  auto clampY = [&](int y) { return std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - size.height())); };
  auto clampX = [&](int x) { return std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width())); };
  if (main.right() + 1 + size.width() <= area.right() + 1) return {main.right() + 1, clampY(main.top())};
  if (main.left() - size.width() >= area.left()) return {main.left() - size.width(), clampY(main.top())};
  if (main.bottom() + 1 + size.height() <= area.bottom() + 1) return {clampX(main.left()), main.bottom() + 1};
  // No room beside it: over the main window's right part, below its menus.
  return {clampX(area.right() + 1 - size.width()), clampY(main.top() + menu_bottom)};
}

void MainWindow::copyRows() {
  WaitCursor wait;
  CopyRows(rows_, clipboard_, selectedRows());
}

void MainWindow::pasteRows() {
  WaitCursor wait;
  edit([&] { PasteRows(rows_, clipboard_, cursor_); });
}

void MainWindow::cutRows() {
  edit([&] { CutRows(rows_, clipboard_, cursor_, selectedRows()); });
  insert_radio_->setChecked(cursor_.insertMode);
}

void MainWindow::deleteRows() {
  edit([&] { DeleteRows(rows_, cursor_, selectedRows()); });
  insert_radio_->setChecked(cursor_.insertMode);
}

void MainWindow::modifyParameter() {
  edit([&] { ModifyParameter(rows_, currentRow(), dialogs_); });
}

template <typename Edit>
void MainWindow::edit(Edit&& change) {
  EditHistory::Step step(history_, rows_);
  change();
}

void MainWindow::undo() {
  // A run reads the rows by their places: they do not move under it.
  if (runner().busy()) {
    info_label_->setText(QStringLiteral("运行中不能撤销"));
    return;
  }
  if (!history_.undo(rows_)) info_label_->setText(QStringLiteral("没有可以撤销的修改"));
}

void MainWindow::redo() {
  if (runner().busy()) {
    info_label_->setText(QStringLiteral("运行中不能重做"));
    return;
  }
  if (!history_.redo(rows_)) info_label_->setText(QStringLiteral("没有可以重做的修改"));
}

void MainWindow::moveRows(bool up) {
  std::vector<int> places;
  edit([&] { places = MoveRows(rows_, selectedRows(), up); });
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
  InsertModeOn(cursor_, currentRow());
  insert_radio_->setChecked(true);
}

void MainWindow::insertModeOff() {
  InsertModeOff(cursor_);
  insert_radio_->setChecked(false);
}

bool MainWindow::ctrlKeyReleased(int key) {
  switch (key) {
    case Qt::Key_C: copyRows(); return true;
    case Qt::Key_V: pasteRows(); return true;
    case Qt::Key_X: cutRows(); return true;
    case Qt::Key_A: insertModeOn(); return true;
    case Qt::Key_Z: insertModeOff(); return true;
    case Qt::Key_D: deleteRows(); return true;
    default: return false;
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    auto* key = static_cast<QKeyEvent*>(event);
    bool letter = key->key() == Qt::Key_C || key->key() == Qt::Key_V || key->key() == Qt::Key_X ||
                  key->key() == Qt::Key_A || key->key() == Qt::Key_Z || key->key() == Qt::Key_D;
    // The shortcut acts when its letter comes up, if Ctrl alone was held
    // when the letter went down (Ctrl with Shift or Alt does nothing here);
    // which of the two keys the user lets go first does not matter.
    bool ctrl_only = (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (letter && event->type() == QEvent::KeyPress && !key->isAutoRepeat()) {
      shortcut_down_ = ctrl_only ? key->key() : 0;
    }
    if (letter && event->type() == QEvent::KeyRelease && !key->isAutoRepeat() && shortcut_down_ == key->key()) {
      shortcut_down_ = 0;
      ctrlKeyReleased(key->key());
      return true;
    }
    if (letter && (ctrl_only || shortcut_down_ == key->key())) return true;  // not the list's own select-all
  }
  if (watched == list_viewport_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // Read the row once the list has handled the click: a click below the
    // last row leaves no row selected, and the insert position then goes to
    // the end.
    QMetaObject::invokeMethod(this, [this] { ListClicked(cursor_, currentRow()); }, Qt::QueuedConnection);
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace quillon::ui
