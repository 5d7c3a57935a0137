#include "ui/editor/target_drag.h"

#include <QApplication>
#include <QMouseEvent>

namespace quillon::ui {

TargetDrag::TargetDrag(QLabel* target, std::function<void()> sample, QObject* parent)
    : QObject(parent), target_(target) {
  target_->setPixmap(QPixmap(QStringLiteral(":/target.xpm")));
  target_->installEventFilter(this);
  timer_ = new QTimer(this);
  timer_->setObjectName(QStringLiteral("时钟1"));
  connect(timer_, &QTimer::timeout, this, std::move(sample));
}

void TargetDrag::start() {
  if (dragging_) return;
  dragging_ = true;
  target_->setPixmap(QPixmap(QStringLiteral(":/frame.xpm")));
  QApplication::setOverrideCursor(QCursor(QPixmap(QStringLiteral(":/target_cursor.xpm")), 16, 16));
  // The crosshair shows before the first sample.
  QCoreApplication::processEvents();
  timer_->start(200);
  target_->grabMouse();  // the release comes here wherever the pointer is
}

void TargetDrag::end() {
  if (!dragging_) return;
  dragging_ = false;
  timer_->stop();
  QApplication::restoreOverrideCursor();
  if (!target_) return;
  target_->setPixmap(QPixmap(QStringLiteral(":/target.xpm")));
  QCoreApplication::processEvents();
  target_->releaseMouse();
}

bool TargetDrag::eventFilter(QObject* watched, QEvent* event) {
  // The type is looked at first: the target sends events while it is being
  // destroyed, when it is no longer a label.
  bool press = event->type() == QEvent::MouseButtonPress, release = event->type() == QEvent::MouseButtonRelease;
  if ((press || release) && watched == target_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    press ? start() : end();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quillon::ui
