#include "ui/editor/found_frame.h"

#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace quillon::ui {
namespace {

constexpr int kBorder = 3;

// A frameless window around the place, shaped to its border alone: the
// place itself stays visible and clickable, and the frame lets every click
// through.
class FoundFrame : public QWidget {
 public:
  explicit FoundFrame(const QRect& place)
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                             Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("找到的位置"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QRect outer = place.adjusted(-kBorder, -kBorder, kBorder, kBorder);
    setGeometry(outer);
    QRegion ring = QRegion(0, 0, outer.width(), outer.height()) -
                   QRegion(kBorder, kBorder, outer.width() - 2 * kBorder, outer.height() - 2 * kBorder);
    setMask(ring);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(255, 0, 0)); }
};

QPointer<FoundFrame> g_shown;

}  // namespace

void ShowFoundFrame(const QRect& place, int milliseconds) {
  HideFoundFrame();
  g_shown = new FoundFrame(place);
  g_shown->show();
  QTimer::singleShot(milliseconds, g_shown.data(), &QWidget::close);
}

void HideFoundFrame() {
  if (g_shown) g_shown->close();
}

}  // namespace quillon::ui
