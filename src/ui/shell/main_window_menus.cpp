// The main window's menus, its script list and the list's context menu and
// Ctrl shortcuts.

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>

#include "core/editing/editing.h"
#include "ui/named.h"
#include "ui/shell/hotkeys.h"
#include "ui/shell/main_window.h"
#include "ui/shell/row_table_model.h"

namespace quillon::ui {
namespace {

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
    {"取消插入[ctrl+e]", Qt::Key_E, &MainWindow::insertModeOff},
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

void MainWindow::buildList() {
  QWidget* central = centralWidget();
  fitCommandColumn();
  model_ = new RowTableModel(session_.rows(), this);
  list_ = Named(new QTableView(central), "超级列表框1");
  list_->setGeometry(0, 20, kDesignWidth, 528);
  SetUpList(list_, model_, column_widths_);
  // A double click on a parameter (or F2) edits it in place: Enter keeps
  // the text, Esc leaves the cell as it was.
  list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  model_->editCell = [this](int row, int column, std::string text) { return editCell(row, column, std::move(text)); };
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
  add(main, "导入", [this] { openProject(); });
  add(main, "导入合并", &MainWindow::mergeImport);
  add(main, "绑定窗口", &MainWindow::bindWindow);
  for (const Hotkey& hotkey : Hotkeys()) add(main, hotkey.menu, hotkey.action);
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
  // Ctrl+Z and Ctrl+Y as in every editor; the keys of earlier versions still work.
  add(edit, "撤销[ctrl+z]", &MainWindow::undo)
      ->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Z")), QKeySequence(QStringLiteral("Ctrl+Alt+Z"))});
  add(edit, "重做[ctrl+y]", &MainWindow::redo)
      ->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z")),
                      QKeySequence(QStringLiteral("Ctrl+Alt+Y"))});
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

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    // Home and End go to the first and the last row, as in other list
    // editors (Ctrl+Home and Ctrl+End too, as the view does by itself).
    auto* key = static_cast<QKeyEvent*>(event);
    bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End) && model_->rowCount() > 0) {
      QModelIndex at = model_->index(key->key() == Qt::Key_Home ? 0 : model_->rowCount() - 1,
                                     std::max(list_->currentIndex().column(), 0));
      list_->setCurrentIndex(at);
      list_->scrollTo(at);
      return true;
    }
  }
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
