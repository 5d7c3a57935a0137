#include "ui/shell/accessible_names.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include <climits>

namespace quillon::ui {
namespace {

QString Clean(QString text) {
  text = text.trimmed();
  while (text.endsWith(':') || text.endsWith(QChar(0xFF1A))) text.chop(1);
  return text.trimmed();
}

// The label on the same line just left of a field.
QLabel* LabelBefore(QWidget* field) {
  QWidget* parent = field->parentWidget();
  if (!parent) return nullptr;
  QRect f = field->geometry();
  QLabel* best = nullptr;
  int best_gap = INT_MAX;
  for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    QRect l = label->geometry();
    if (label->text().isEmpty() || l.right() > f.left() + 2) continue;
    int middle = l.center().y();
    if (middle < f.top() || middle > f.bottom()) continue;
    int gap = f.left() - l.right();
    if (gap < best_gap) best = label, best_gap = gap;
  }
  return best;
}

}  // namespace

void NameControls(QWidget* window) {
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->objectName().isEmpty() && w->accessibleDescription().isEmpty()) {
      w->setAccessibleDescription(w->objectName());
    }
    if (!w->accessibleName().isEmpty()) continue;
    bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
    if (field) {
      if (QLabel* label = LabelBefore(w)) {
        label->setBuddy(w);
        w->setAccessibleName(Clean(label->text()));
      } else if (!w->toolTip().isEmpty()) {
        w->setAccessibleName(w->toolTip());
      } else if (!w->objectName().isEmpty()) {
        w->setAccessibleName(w->objectName());
      }
    } else if (auto* label = qobject_cast<QLabel*>(w); label && label->text().isEmpty()) {
      // A picture box says what it is for.
      w->setAccessibleName(w->toolTip().isEmpty() ? w->objectName() : w->toolTip());
    }
  }
}

bool AccessibleNamer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow()) NameControls(widget);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quillon::ui
