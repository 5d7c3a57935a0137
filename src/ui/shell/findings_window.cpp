#include "ui/shell/findings_window.h"

#include <QVBoxLayout>

#include "ui/named.h"
#include "ui/shell/qt_dialogs.h"

namespace quillon::ui {

FindingsWindow::FindingsWindow(std::function<void(int row)> lead, QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName(QStringLiteral("检查结果"));
  setWindowTitle(QStringLiteral("检查结果"));
  auto* layout = new QVBoxLayout(this);
  list_ = Named(new QListWidget(this), "列表框_检查结果");
  layout->addWidget(list_);
  resize(520, 220);
  auto chosen = [lead = std::move(lead)](QListWidgetItem* item) {
    QVariant row = item->data(Qt::UserRole);
    if (row.isValid()) lead(row.toInt());
  };
  connect(list_, &QListWidget::itemActivated, this, chosen);
  connect(list_, &QListWidget::itemClicked, this, chosen);
}

void FindingsWindow::show(const BackgroundCheck::Result& result) {
  list_->clear();
  for (const Finding& finding : result.first) {
    auto* item = new QListWidgetItem(ToQString(ChineseFindingLine(finding)), list_);
    item->setData(Qt::UserRole, finding.row);
  }
  if (result.total > result.first.size()) {
    new QListWidgetItem(QStringLiteral("……共 %1 条，只列出前 %2 条").arg(result.total).arg(result.first.size()), list_);
  }
  QWidget::show();
  raise();
}

}  // namespace quillon::ui
