#include "ui/shell/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QMessageBox>
#include <QPushButton>

namespace quillon::ui {

QString ToQString(std::string_view text) {
  QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return q;
}

std::string FromQString(const QString& text) { return text.toUtf8().toStdString(); }

void QtDialogs::showMessage(std::string_view title, std::string_view text) {
  inbox_.call([&] {
    if (closing_) return;
    QMessageBox box(QMessageBox::NoIcon, ToQString(title), ToQString(text), QMessageBox::Ok, parent_);
    box.setObjectName(QStringLiteral("信息框"));
    box.exec();
  });
}

bool QtDialogs::askYesNo(std::string_view title, std::string_view text) {
  bool yes = false;
  inbox_.call([&] {
    if (closing_) return;
    yes = QMessageBox::question(parent_, ToQString(title), ToQString(text), QMessageBox::Yes | QMessageBox::No) ==
          QMessageBox::Yes;
  });
  return yes;
}

std::optional<int> QtDialogs::askChoice(std::string_view title, std::string_view text, std::string_view first,
                                        std::string_view second) {
  std::optional<int> answer;
  inbox_.call([&] {
    if (closing_) return;
    QMessageBox box(QMessageBox::Question, ToQString(title), ToQString(text), QMessageBox::NoButton, parent_);
    box.setObjectName(QStringLiteral("选择框"));
    QPushButton* one = box.addButton(ToQString(first), QMessageBox::AcceptRole);
    QPushButton* two = box.addButton(ToQString(second), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(one);
    box.exec();
    if (box.clickedButton() == one) answer = 0;
    if (box.clickedButton() == two) answer = 1;
  });
  return answer;
}

std::optional<std::string> QtDialogs::askText(std::string_view title, std::string_view initial) {
  return askLine(title, {}, initial, false);
}

std::optional<std::string> QtDialogs::askLine(std::string_view title, std::string_view prompt,
                                              std::string_view initial, bool hidden) {
  std::optional<std::string> answer;
  inbox_.call([&] {
    if (closing_) return;
    bool ok = false;
    // The question stands in the dialog too: a window manager cuts long
    // titles, and without one there is no title to read.
    QString label = prompt.empty() ? ToQString(title) : ToQString(prompt);
    QString text = QInputDialog::getText(parent_, ToQString(title), label,
                                         hidden ? QLineEdit::Password : QLineEdit::Normal, ToQString(initial), &ok);
    if (ok) answer = FromQString(text);
  });
  return answer;
}

std::string QtDialogs::chooseFolder(std::string_view title, std::string_view start) {
  std::string chosen;
  inbox_.call([&] {
    if (closing_) return;
    // Qt's own dialog: it also takes a path typed into its name box.
    QFileDialog dialog(parent_, ToQString(title), ToQString(start));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new ChineseFileColumns(&dialog));
    dialog.selectFile(ToQString(start));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      chosen = FromQString(dialog.selectedFiles().first());
    }
  });
  return chosen;
}

QVariant ChineseFileColumns::data(const QModelIndex& index, int role) const {
  auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
  if (role != Qt::DisplayRole || !files) return QIdentityProxyModel::data(index, role);
  QModelIndex source = mapToSource(index);
  if (index.column() == 2) {
    if (files->isDir(source)) return QStringLiteral("文件夹");
    QString suffix = files->fileInfo(source).suffix();
    return suffix.isEmpty() ? QStringLiteral("文件") : suffix + QStringLiteral(" 文件");
  }
  if (index.column() == 3) return files->lastModified(source).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  return QIdentityProxyModel::data(index, role);
}

bool InstallChineseTranslations(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return app.installTranslator(translator);
}

}  // namespace quillon::ui
