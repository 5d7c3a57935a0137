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
#include "ui/shell/run_watch.h"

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
    // The editor and the run watch will have frames like this window's.
    QSize frame = frameGeometry().size() - this->size();
    move(StartPlace(screen->availableGeometry(), frameGeometry().size(),
                    QSize(EditorHost::kWidth, EditorHost::kHeight) + frame,
                    QSize(RunWatch::kWidth, RunWatch::kHeight) + frame));
  }
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The window manager frames the window a moment after it shows; until
  // then its frame is not known, and a window placed without it may reach
  // past the screen's edge. Looked at for a few seconds after each show.
  frame_checks_ = 0;
  frame_timer_->start();
}

void MainWindow::keepFrameOnScreen() {
  QRect frame = frameGeometry();
  bool framed = frame.size() != size();
  if (!framed && ++frame_checks_ < 60) return;
  frame_timer_->stop();
  QScreen* screen = this->screen();
  if (!framed || !screen || isMaximized() || isFullScreen()) return;
  QRect area = screen->availableGeometry();
  if (area.contains(frame)) return;
  QSize margins = frame.size() - size();
  QSize room = area.size() - margins;
  if (width() > room.width() || height() > room.height()) {
    resize(std::min(width(), room.width()), std::min(height(), room.height()));
  }
  QSize outer = size() + margins;
  move(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
       std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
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

QPoint StartPlace(const QRect& area, const QSize& main, const QSize& editor, const QSize& watch) {
  if (area.isEmpty()) return {};
  if (area.width() < main.width() + editor.width()) return area.topLeft();
  // The main window with the editor right of it and the run watch below
  // the editor, as one block in the middle of the screen.
  QSize block(main.width() + std::max(editor.width(), watch.width()),
              std::max(main.height(), editor.height() + watch.height()));
  return {area.left() + std::max(0, (area.width() - block.width()) / 2),
          area.top() + std::max(0, (area.height() - block.height()) / 2)};
}

QPoint PlaceAmong(const std::vector<QRect>& shown, const QSize& size, const QRect& area) {
  if (area.isEmpty()) return shown.empty() ? QPoint() : shown.front().topLeft();
  auto clamped = [&](int x, int y) {
    return QRect(std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width())),
                 std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - size.height())), size.width(),
                 size.height());
  };
  auto covered = [&](const QRect& place) {
    int64_t sum = 0;
    for (const QRect& window : shown) {
      QRect both = place.intersected(window);
      if (!both.isEmpty()) sum += int64_t{both.width()} * both.height();
    }
    return sum;
  };
  std::vector<QRect> places;
  for (const QRect& s : shown) {
    places.push_back(clamped(s.right() + 1, s.top()));
    places.push_back(clamped(s.left() - size.width(), s.top()));
    places.push_back(clamped(s.left(), s.bottom() + 1));
    places.push_back(clamped(s.right() + 1 - size.width(), s.bottom() + 1));
    places.push_back(clamped(s.left(), s.top() - size.height()));
  }
  if (places.empty()) return clamped(area.left(), area.top()).topLeft();
  for (const QRect& place : places) {
    if (covered(place) == 0) return place.topLeft();
  }
  // No free place: below the main window when that hides no more than its
  // last few rows (the columns stay in sight), else where it hides least.
  const QRect& main = shown.front();
  QRect below = places[2], hidden = places[2].intersected(main);
  if (covered(below) == int64_t{hidden.width()} * hidden.height() && hidden.height() <= main.height() / 8) {
    return below.topLeft();
  }
  return std::ranges::min(places, {}, covered).topLeft();
}

QPoint PlaceAmong(const QWidget* main, const std::vector<const QWidget*>& others, const QSize& size) {
  std::vector<QRect> frames = {main->frameGeometry()};
  for (const QWidget* window : others) {
    if (window && window->isVisible()) frames.push_back(window->frameGeometry());
  }
  QScreen* screen = main->screen();
  return PlaceAmong(frames, size, screen ? screen->availableGeometry() : QRect());
}

}  // namespace quillon::ui
