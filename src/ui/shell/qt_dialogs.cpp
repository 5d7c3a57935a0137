#include "ui/shell/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QThread>

namespace quillon::ui {
namespace {

// Runs `work` on the user-interface thread and waits for it.
template <typename Work>
void OnUiThread(Work&& work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    work();
  } else {
    QMetaObject::invokeMethod(app, std::forward<Work>(work), Qt::BlockingQueuedConnection);
  }
}

}  // namespace

QString ToQString(std::string_view text) {
  QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return q;
}

std::string FromQString(const QString& text) { return text.toUtf8().toStdString(); }

void QtDialogs::showMessage(std::string_view title, std::string_view text) {
  OnUiThread([&] {
    QMessageBox box(QMessageBox::NoIcon, ToQString(title), ToQString(text), QMessageBox::Ok, parent_);
    box.setObjectName(QStringLiteral("信息框"));
    box.exec();
  });
}

bool QtDialogs::askYesNo(std::string_view title, std::string_view text) {
  bool yes = false;
  OnUiThread([&] {
    yes = QMessageBox::question(parent_, ToQString(title), ToQString(text), QMessageBox::Yes | QMessageBox::No) ==
          QMessageBox::Yes;
  });
  return yes;
}

std::optional<std::string> QtDialogs::askText(std::string_view title, std::string_view initial) {
  return askTextWithPrompt(title, {}, initial);
}

std::optional<std::string> QtDialogs::askTextWithPrompt(std::string_view title, std::string_view prompt,
                                                        std::string_view initial) {
  std::optional<std::string> answer;
  OnUiThread([&] {
    bool ok = false;
    QString text = QInputDialog::getText(parent_, ToQString(title), ToQString(prompt), QLineEdit::Normal,
                                         ToQString(initial), &ok);
    if (ok) answer = FromQString(text);
  });
  return answer;
}

std::string QtDialogs::chooseFolder(std::string_view title, std::string_view start) {
  std::string chosen;
  OnUiThread([&] {
    // Qt's own dialog: it also takes a path typed into its name box.
    QFileDialog dialog(parent_, ToQString(title), ToQString(start));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(ToQString(start));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      chosen = FromQString(dialog.selectedFiles().first());
    }
  });
  return chosen;
}

}  // namespace quillon::ui
