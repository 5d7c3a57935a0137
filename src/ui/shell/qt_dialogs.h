#pragma once

#include <QPointer>
#include <QWidget>

#include "core/project/dialogs.h"

namespace quillon::ui {

// The program's dialogs as real Qt dialogs over the main window. Calls
// from another thread (a running script's message) are carried out on the
// user-interface thread, the caller waiting for the answer.
class QtDialogs : public Dialogs {
 public:
  void setParent(QWidget* parent) { parent_ = parent; }

  bool askYesNo(std::string_view title, std::string_view text) override;
  std::optional<std::string> askText(std::string_view title, std::string_view initial) override;
  std::optional<std::string> askTextWithPrompt(std::string_view title, std::string_view prompt,
                                               std::string_view initial) override;
  std::string chooseFolder(std::string_view title, std::string_view start) override;

 protected:
  void showMessage(std::string_view title, std::string_view text) override;

 private:
  QPointer<QWidget> parent_;
};

// A text of the program as Qt shows it: CR LF line breaks become LF.
QString ToQString(std::string_view text);
std::string FromQString(const QString& text);

}  // namespace quillon::ui
