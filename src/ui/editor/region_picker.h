#pragma once

#include <QImage>
#include <QLabel>
#include <QWidget>

#include "ui/editor/editor_context.h"

namespace quillon::ui {

// The region picker: a frameless window over the whole screen showing the
// screen (or the bound window) as it was when the picker opened, a little
// dimmed, with a one-line hint until the drag begins; dragging
// with the left button draws the outline and gives the rectangle, the right
// button or Escape cancels with (0, 0, 0, 0). While it is open it holds the
// pointer and the keyboard, so nothing else takes input. The picture and
// the rectangle are in device pixels, the screen's own, also where the
// screen is scaled.
class RegionPicker : public QWidget {
  Q_OBJECT

 public:
  enum class Mode { Screen, Window };

  RegionPicker(EditorContext& context, Mode mode);

  // Freezes the screen or the window into the context's pictures and shows
  // the picker over the whole screen.
  void begin();
  bool finished() const { return finished_; }
  // The rectangle picked (left <= right, top <= bottom), all 0 when cancelled.
  platform::Rect result() const { return context_.pictures.picked; }

 signals:
  void done();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void finish(platform::Rect picked);
  // Where the pointer of a mouse event is, in device pixels of this window.
  QPoint devicePoint(QMouseEvent* event) const;

  EditorContext& context_;
  Mode mode_;
  QImage frozen_;
  QLabel* hint_ = nullptr;  // the one-line hint, shown until the drag begins
  bool dragging_ = false;
  bool finished_ = false;
  QPoint start_, end_;  // where the drag began and is now, in device pixels
  QPointF window_point_;  // the place of the last mouse event as the window had it
};

// Runs the picker until the user picks a rectangle or cancels.
platform::Rect PickRegion(EditorContext& context, RegionPicker::Mode mode);

}  // namespace quillon::ui
