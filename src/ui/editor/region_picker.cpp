#include "ui/editor/region_picker.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#include "runner/script_engine.h"
#include "ui/editor/pictures.h"
#include "vision/capture.h"

namespace quillon::ui {

RegionPicker::RegionPicker(EditorContext& context, Mode mode)
    // Bypassing the window manager gives a window without a frame exactly
    // at (0, 0), with or without a window manager running.
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint),
      context_(context),
      mode_(mode) {
  setObjectName(QStringLiteral("RegionPicker"));
  setWindowTitle(QStringLiteral("选区域"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  setCursor(Qt::CrossCursor);
  setMouseTracking(true);
  // Says what to do until the drag begins; presses go through it to the
  // picker.
  hint_ = new QLabel(QStringLiteral("拖动选择区域，右键或 Esc 取消"), this);
  hint_->setObjectName(QStringLiteral("选区域提示"));
  hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
  hint_->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 170); padding: 6px 12px; "
                                      "border-radius: 4px; }"));
  hint_->adjustSize();
}

void RegionPicker::begin() {
  // The capture is taken before the picker shows, so it shows what the
  // user saw.
  platform::Desktop& desktop = context_.session.desktop();
  context_.pictures.frozen = mode_ == Mode::Window
                                 ? vision::CaptureWindow(desktop, context_.session.engine().runner().boundWindow())
                                 : vision::CaptureScreen(desktop);
  frozen_ = ToImage(context_.pictures.frozen);
  QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 800, 600);
  setGeometry(screen);
  hint_->move((screen.width() - hint_->width()) / 2, screen.height() / 8);
  hint_->show();
  winId();
  windowHandle()->installEventFilter(this);
  show();
  raise();
  activateWindow();
  grabMouse();
  grabKeyboard();
}

void RegionPicker::finish(platform::Rect picked) {
  if (finished_) return;
  finished_ = true;
  dragging_ = false;
  context_.pictures.picked = picked;
  releaseKeyboard();
  releaseMouse();
  hide();
  emit done();
}

bool RegionPicker::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                                    event->type() == QEvent::MouseButtonRelease)) {
    window_point_ = static_cast<QMouseEvent*>(event)->position();
  }
  return QWidget::eventFilter(watched, event);
}

QPoint RegionPicker::devicePoint(QMouseEvent* event) const {
  // Qt rounds the place of a widget's mouse event to whole units of the
  // window, which on a scaled screen are more than one device pixel; the
  // window received the same event with the fraction that finds the pixel.
  QPointF at = window_point_.toPoint() == event->position().toPoint() ? window_point_ : event->position();
  return (at * devicePixelRatioF()).toPoint();
}

void RegionPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  // Painted in device pixels: one pixel of the frozen picture on one pixel
  // of the screen, whatever the scale.
  painter.scale(1 / devicePixelRatioF(), 1 / devicePixelRatioF());
  painter.drawImage(0, 0, frozen_);
  // The frozen screen is dimmed a little, so that it is plain that the
  // screen no longer moves; the dragged rectangle shows undimmed.
  QRegion dim(QRect(QPoint(0, 0), frozen_.size().expandedTo(size() * devicePixelRatioF())));
  if (dragging_) dim -= QRect(start_, end_).normalized();
  painter.setClipRegion(dim);
  painter.fillRect(dim.boundingRect(), QColor(0, 0, 0, 60));
  painter.setClipping(false);
  if (dragging_) {
    painter.setPen(QPen(Qt::red, 1));
    painter.setBrush(Qt::NoBrush);
    // A rectangle's outline takes the pixels from its left to one past its
    // right: this one lies on (x0 - 1, y0 - 1) and (x + 1, y + 1).
    QRect dragged = QRect(start_, end_).normalized();
    painter.drawRect(QRect(dragged.topLeft() - QPoint(1, 1), dragged.bottomRight()));
  }
}

void RegionPicker::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) return finish({});
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  start_ = end_ = devicePoint(event);
  hint_->hide();
  update();
}

void RegionPicker::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  end_ = devicePoint(event);
  update();
}

void RegionPicker::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  QPoint at = devicePoint(event);
  finish({std::min(start_.x(), at.x()), std::min(start_.y(), at.y()), std::max(start_.x(), at.x()),
          std::max(start_.y(), at.y())});
}

void RegionPicker::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) finish({});
}

platform::Rect PickRegion(EditorContext& context, RegionPicker::Mode mode) {
  RegionPicker picker(context, mode);
  QEventLoop loop;
  QObject::connect(&picker, &RegionPicker::done, &loop, &QEventLoop::quit);
  picker.begin();
  if (!picker.finished()) loop.exec(QEventLoop::DialogExec);
  return picker.result();
}

}  // namespace quillon::ui
