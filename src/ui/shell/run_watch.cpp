#include "ui/shell/run_watch.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/rows/row_store.h"
#include "core/text/file_io.h"
#include "ui/named.h"
#include "ui/shell/qt_dialogs.h"
#include "ui/shell/row_table_model.h"

namespace quillon::ui {
namespace {

QTableWidget* Table(QWidget* parent, const char* name, const QStringList& titles) {
  auto* table = Named(new QTableWidget(0, static_cast<int>(titles.size()), parent), name);
  table->setHorizontalHeaderLabels(titles);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

void SetRow(QTableWidget* table, int row, const QStringList& cells) {
  for (int c = 0; c < cells.size(); ++c) {
    QTableWidgetItem* item = table->item(row, c);
    if (!item) table->setItem(row, c, item = new QTableWidgetItem);
    if (item->text() != cells[c]) item->setText(cells[c]);
  }
}

}  // namespace

RunWatch::RunWatch(ScriptRunner& runner, RowStore& rows, RowTableModel& model, QWidget* parent)
    : QWidget(parent, Qt::Tool), runner_(runner), rows_(rows), model_(model) {
  Named(this, "运行观察");
  setWindowTitle(QStringLiteral("运行观察"));
  resize(kWidth, kHeight);
  auto* tabs = new QTabWidget(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);

  variables_ = Table(tabs, "变量列表", {QStringLiteral("变量"), QStringLiteral("值")});
  tabs->addTab(variables_, QStringLiteral("变量"));

  auto* log_page = new QWidget(tabs);
  auto* log_layout = new QVBoxLayout(log_page);
  log_ = Named(new QPlainTextEdit(log_page), "运行日志");
  log_->setReadOnly(true);
  log_->setMaximumBlockCount(20000);
  log_layout->addWidget(log_);
  auto* save = Named(new QPushButton(QStringLiteral("保存日志"), log_page), "保存日志");
  log_layout->addWidget(save);
  connect(save, &QPushButton::clicked, this, &RunWatch::saveLog);
  tabs->addTab(log_page, QStringLiteral("运行日志"));

  stats_ = Table(tabs, "执行统计", {QStringLiteral("行"), QStringLiteral("指令"), QStringLiteral("次数"),
                                   QStringLiteral("毫秒")});
  tabs->addTab(stats_, QStringLiteral("执行统计"));

  timer_ = new QTimer(this);
  timer_->setInterval(300);
  connect(timer_, &QTimer::timeout, this, &RunWatch::refresh);
  timer_->start();
}

void RunWatch::prepareRun() {
  log_->clear();
  {
    std::lock_guard lock(lines_mutex_);
    lines_.clear();
  }
  runner_.setTraceSink([this](const RowTrace& row) {
    std::string line = row.chineseLine();
    std::lock_guard lock(lines_mutex_);
    lines_.push_back(std::move(line));
  });
  runner_.keepRowStats(true);
}

void RunWatch::refresh() {
  VariableStore::Map values = runner_.variables().all();
  variables_->setRowCount(static_cast<int>(values.size()));
  int row = 0;
  for (const auto& [name, value] : values) SetRow(variables_, row++, {ToQString(name), ToQString(value)});

  std::vector<std::string> lines;
  {
    std::lock_guard lock(lines_mutex_);
    lines.swap(lines_);
  }
  for (const std::string& line : lines) log_->appendPlainText(ToQString(line));

  std::vector<ScriptRunner::RowStat> stats = runner_.rowStats();
  std::vector<double> heat(stats.size());
  int64_t most = 1;
  for (const auto& stat : stats) most = std::max(most, stat.count);
  stats_->setRowCount(0);
  for (size_t i = 0; i < stats.size(); ++i) {
    heat[i] = static_cast<double>(stats[i].count) / static_cast<double>(most);
    if (stats[i].count == 0) continue;
    int r = stats_->rowCount();
    stats_->insertRow(r);
    SetRow(stats_, r,
           {QString::number(i + 1), ToQString(rows_.text(static_cast<int>(i), kCommandColumn)),
            QString::number(stats[i].count), QString::number(stats[i].milliseconds, 'f', 2)});
  }
  model_.setHeat(std::move(heat), std::move(stats));
}

void RunWatch::saveLog() {
  QString file = QFileDialog::getSaveFileName(this, QStringLiteral("保存日志"), QStringLiteral("运行日志.txt"));
  if (file.isEmpty()) return;
  if (!WriteFileAtomically(FromQString(file), FromQString(log_->toPlainText()))) {
    log_->appendPlainText(QStringLiteral("日志保存失败：") + file);
  }
}

void RunWatch::closeEvent(QCloseEvent* event) {
  // Without the view, runs keep no log and no counts (from the next run on).
  model_.setHeat({}, {});
  QWidget::closeEvent(event);
}

}  // namespace quillon::ui
