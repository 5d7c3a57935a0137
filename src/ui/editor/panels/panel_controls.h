#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include <string>

#include "ui/named.h"
#include "ui/shell/qt_dialogs.h"

// The controls of the editor panels, made in one line each: placed, named
// with their control names, and, for buttons, connected.
namespace quillon::ui::panel {

inline QLabel* Label(QWidget* parent, const char* text, QRect at) {
  return Named(new QLabel(QString::fromUtf8(text), parent), text, at);
}

inline QLineEdit* Edit(QWidget* parent, const char* name, QRect at, const char* initial = "") {
  return Named(new QLineEdit(QString::fromUtf8(initial), parent), name, at);
}

// A combo box with its entries, the first one selected.
inline QComboBox* Combo(QWidget* parent, const char* name, const QStringList& entries, QRect at,
                        bool editable = false) {
  auto* combo = Named(new QComboBox(parent), name, at);
  combo->setEditable(editable);
  combo->addItems(entries);
  combo->setCurrentIndex(0);
  return combo;
}

template <typename Slot>
QPushButton* Button(QWidget* parent, const char* name, const char* text, QRect at, Slot&& clicked) {
  auto* button = Named(new QPushButton(QString::fromUtf8(text), parent), name, at);
  QObject::connect(button, &QPushButton::clicked, parent, std::forward<Slot>(clicked));
  return button;
}

// Radio buttons and check boxes keep their mark close to their text: the
// panels' places were made for that, and the style's wider gap would cut
// the text's end.
inline constexpr const char* kCloseMark = "spacing: 2px;";

inline QRadioButton* Radio(QWidget* parent, const char* name, const char* text, QRect at) {
  auto* radio = Named(new QRadioButton(QString::fromUtf8(text), parent), name, at);
  radio->setStyleSheet(QString::fromLatin1(kCloseMark));
  return radio;
}

inline QCheckBox* Check(QWidget* parent, const char* name, const char* text, QRect at) {
  auto* check = Named(new QCheckBox(QString::fromUtf8(text), parent), name, at);
  check->setStyleSheet(QString::fromLatin1(kCloseMark));
  return check;
}

// What a control holds, as the row's text.
inline std::string Text(const QLineEdit* edit) { return FromQString(edit->text()); }
inline std::string Text(const QComboBox* combo) { return FromQString(combo->currentText()); }

}  // namespace quillon::ui::panel
