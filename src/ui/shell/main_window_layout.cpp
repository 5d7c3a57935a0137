// How the main window and the windows it opens take their place and size on
// the screen, and how its list lays out its columns.

#include <QGuiApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>

#include "core/rows/command_table.h"
#include "ui/shell/main_window.h"
#include "ui/shell/qt_dialogs.h"
#include "ui/shell/row_table_model.h"

namespace quillon::ui {
namespace {

constexpr int kColumnWidths[kColumnCount] = {135, 70, 135, 100, 100, 100, 100, 53};

}  // namespace

void SetUpList(QTableView* view, RowTableModel* model, const std::array<int, kColumnCount>& widths) {
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->verticalHeader()->hide();
  view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
  view->setWordWrap(false);
  for (int c = 0; c < kColumnCount; ++c) view->setColumnWidth(c, widths[static_cast<size_t>(c)]);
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

void MainWindow::placeOnScreen() {
  GlobalSettings::Size size = session_.workspace().globalSettings().windowSize();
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
  ProjectWorkspace& workspace = session_.workspace();
  GlobalSettings settings = workspace.globalSettings();
  if (settings.setWindowSize(size)) {
    saved_size_ = size;
    size_write_failed_ = false;
  } else if (!size_write_failed_) {
    // Said once, not after every resize, until a write works again.
    size_write_failed_ = true;
    workspace.reportSettingsWrite(false, settings.path());
  }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  applyLayout();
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

QPoint PlaceBeside(const QMainWindow* main, const QSize& size) {
  QRect area = main->screen() ? main->screen()->availableGeometry() : QRect();
  return PlaceBeside(main->frameGeometry(), main->menuBar()->geometry().bottom() + 1, size, area);
}

}  // namespace quillon::ui
