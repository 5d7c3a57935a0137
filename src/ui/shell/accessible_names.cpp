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

// The name last derived for a widget here: a name the code set itself
// differs from it and is left alone.
constexpr char kDerivedName[] = "quillon_derived_name";

QString Clean(QString text) {
  text = text.trimmed();
  while (text.endsWith(':') || text.endsWith(QChar(0xFF1A))) text.chop(1);
  return text.trimmed();
}

bool IsField(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w);
}

// The label on the same line just left of a field, with no other control
// between them (a label in front of another control is that one's).
QLabel* LabelBefore(QWidget* field) {
  QWidget* parent = field->parentWidget();
  if (!parent) return nullptr;
  QRect f = field->geometry();
  auto on_line = [&](const QRect& r) { return r.center().y() >= f.top() && r.center().y() <= f.bottom(); };
  QLabel* best = nullptr;
  int best_gap = INT_MAX;
  for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    QRect l = label->geometry();
    if (label->text().isEmpty() || l.right() > f.left() + 2 || !on_line(l)) continue;
    int gap = f.left() - l.right();
    if (gap < best_gap) best = label, best_gap = gap;
  }
  if (!best) return nullptr;
  for (QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    QRect o = other->geometry();
    if (other == field || qobject_cast<QLabel*>(other) || !on_line(o)) continue;
    if (o.left() >= best->geometry().right() - 2 && o.right() <= f.left() + 2) return nullptr;
  }
  return best;
}

// A control's name without the kind in front ("编辑框_条件内容": "条件内容").
QString BareName(const QString& object_name) {
  qsizetype cut = object_name.indexOf('_');
  return cut > 0 && cut + 1 < object_name.size() ? object_name.mid(cut + 1) : object_name;
}

// What the control says it is, as it shows now; empty where the toolkit's
// own name (a button's or a label's text) is the right one.
QString DerivedName(QWidget* w) {
  if (IsField(w)) {
    if (QLabel* label = LabelBefore(w)) {
      label->setBuddy(w);
      return Clean(label->text());
    }
    if (!w->toolTip().isEmpty()) return w->toolTip();
    return BareName(w->objectName());
  }
  // A picture box (a label without text) says what it is for.
  if (auto* label = qobject_cast<QLabel*>(w); label && label->text().isEmpty()) {
    return w->toolTip().isEmpty() ? w->objectName() : w->toolTip();
  }
  return {};
}

void NameControl(QWidget* w) {
  if (!w->objectName().isEmpty() && w->accessibleDescription().isEmpty()) {
    w->setAccessibleDescription(w->objectName());
  }
  QString given = w->property(kDerivedName).toString();
  if (w->accessibleName() != given) return;  // set by the code
  QString name = DerivedName(w);
  if (name != given) {
    w->setAccessibleName(name);
    w->setProperty(kDerivedName, name);
  }
}

}  // namespace

void NameControls(QWidget* window) {
  for (QWidget* w : window->findChildren<QWidget*>()) NameControl(w);
}

bool AccessibleNamer::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return QObject::eventFilter(watched, event);
  auto* widget = static_cast<QWidget*>(watched);
  if (event->type() == QEvent::Show) {
    if (widget->isWindow()) {
      NameControls(widget);
    } else {
      NameControl(widget);
    }
  } else if (event->type() == QEvent::Paint) {
    // A label paints when its text changed: it, and the field it names,
    // take the text as it shows now.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      NameControl(label);
      if (QWidget* field = label->buddy()) NameControl(field);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quillon::ui
