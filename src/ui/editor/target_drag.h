#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace quillon::ui {

// Dragging the crosshair target off its picture box, as the mouse panel's
// point picking and the window picker do it: pressed on the target, the box
// shows its empty frame, the pointer becomes the crosshair and `sample` is
// called every 200 ms (the timer "时钟1") until the button comes up,
// wherever the pointer is then.
class TargetDrag : public QObject {
 public:
  TargetDrag(QLabel* target, std::function<void()> sample, QObject* parent);
  ~TargetDrag() override { end(); }

  void start();
  void end();
  bool dragging() const { return dragging_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QLabel> target_;  // may go first when their owner goes
  QTimer* timer_;
  bool dragging_ = false;
};

}  // namespace quillon::ui
