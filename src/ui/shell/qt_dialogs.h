#pragma once

#include <QCoreApplication>
#include <QIdentityProxyModel>
#include <QPointer>
#include <QWidget>

#include <atomic>

#include "core/project/dialogs.h"
#include "control/inbox.h"

namespace quillon::ui {

// The program's dialogs as real Qt dialogs over the main window. Calls
// from another thread (a running script's message) are carried out on the
// user-interface thread, the caller waiting for the answer.
class QtDialogs : public Dialogs {
 public:
  void setParent(QWidget* parent) { parent_ = parent; }

  bool askYesNo(std::string_view title, std::string_view text) override;
  std::optional<int> askChoice(std::string_view title, std::string_view text, std::string_view first,
                               std::string_view second) override;
  std::optional<std::string> askText(std::string_view title, std::string_view initial) override;
  std::optional<std::string> askLine(std::string_view title, std::string_view prompt, std::string_view initial,
                                     bool hidden) override;
  std::string chooseFolder(std::string_view title, std::string_view start) override;
  void shutDown() override { closing_.store(true); }

 protected:
  void showMessage(std::string_view title, std::string_view text) override;

 private:
  // Carries a call from another thread to the user-interface thread (the
  // one the dialogs were made on), the caller waiting for the answer.
  control::Inbox inbox_;
  QPointer<QWidget> parent_;
  std::atomic<bool> closing_{false};
};

// Qt's own texts (the standard buttons' 确定, 取消, 是, 否 ...) in Chinese,
// from Qt's translations when they are installed; false when they are not.
bool InstallChineseTranslations(QCoreApplication& app);

// The file dialog's columns as a Chinese user reads them, where Qt's own
// translations leave them in English: the type ("文件夹", "txt 文件") and
// the date ("2026-12-14 09:30") of a QFileSystemModel's rows.
class ChineseFileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

// A text of the program as Qt shows it: CR LF line breaks become LF.
QString ToQString(std::string_view text);
std::string FromQString(const QString& text);

}  // namespace quillon::ui
