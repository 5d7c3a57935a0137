#pragma once

#include <QRect>
#include <QString>

namespace quillon::ui {

// Gives a widget (or an action, a menu) its control name, the name code and
// tests find it by, and, for widgets, its place and size.
template <typename Object>
Object* Named(Object* object, const char* name) {
  object->setObjectName(QString::fromUtf8(name));
  return object;
}

template <typename Widget>
Widget* Named(Widget* widget, const char* name, QRect geometry) {
  Named(widget, name);
  widget->setGeometry(geometry);
  return widget;
}

}  // namespace quillon::ui
