#include <QItemSelectionModel>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>

#include "core/editing/editing.h"
#include "core/project/script_file.h"
#include "ui/shell/main_window.h"
#include "ui/shell/row_table_model.h"
#include "ui/shell/wait_cursor.h"

// The main window's edits of the rows: the list's context menu, "清空",
// in-place editing, undo and redo, moving rows and the insert mode.
namespace quillon::ui {

void MainWindow::clearRows() {
  edit([&] { ClearRows(session_.rows(), session_.cursor()); });
  session_.breakpoints().clear();
  insert_radio_->setChecked(session_.cursor().insertMode);
}

void MainWindow::copyRows() {
  WaitCursor wait;
  CopyRows(session_.rows(), session_.clipboard(), selectedRows());
}

void MainWindow::pasteRows() {
  WaitCursor wait;
  edit([&] { PasteRows(session_.rows(), session_.clipboard(), session_.cursor()); });
}

void MainWindow::cutRows() {
  edit([&] { CutRows(session_.rows(), session_.clipboard(), session_.cursor(), selectedRows()); });
  insert_radio_->setChecked(session_.cursor().insertMode);
}

void MainWindow::deleteRows() {
  edit([&] { DeleteRows(session_.rows(), session_.cursor(), selectedRows()); });
  insert_radio_->setChecked(session_.cursor().insertMode);
}

void MainWindow::modifyParameter() {
  edit([&] { ModifyParameter(session_.rows(), currentRow(), session_.dialogs()); });
}

bool MainWindow::editCell(int row, int column, std::string text) {
  RowStore& rows = session_.rows();
  if (row < 0 || row >= rows.count()) return false;
  if (rows.text(row, column) == text) return true;  // nothing changed, nothing to undo
  std::string warning = CutWarning(text);
  edit([&] { rows.setText(row, column, std::move(text)); });
  if (!warning.empty()) session_.dialogs().message("提示", warning);
  return true;
}

void MainWindow::undo() {
  // A run reads the rows by their places: they do not move under it.
  if (runner().busy()) {
    info_label_->setText(QStringLiteral("运行中不能撤销"));
    return;
  }
  if (!session_.history().undo(session_.rows())) info_label_->setText(QStringLiteral("没有可以撤销的修改"));
}

void MainWindow::redo() {
  if (runner().busy()) {
    info_label_->setText(QStringLiteral("运行中不能重做"));
    return;
  }
  if (!session_.history().redo(session_.rows())) info_label_->setText(QStringLiteral("没有可以重做的修改"));
}

void MainWindow::moveRows(bool up) {
  std::vector<int> places;
  edit([&] { places = MoveRows(session_.rows(), selectedRows(), up); });
  selectRows(places);
}

void MainWindow::selectRows(const std::vector<int>& places) {
  QItemSelectionModel* selection = list_->selectionModel();
  selection->clearSelection();
  for (int row : places) {
    selection->select(model_->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  if (!places.empty()) {
    selection->setCurrentIndex(model_->index(places.front(), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

void MainWindow::insertModeOn() {
  InsertModeOn(session_.cursor(), currentRow());
  insert_radio_->setChecked(true);
}

void MainWindow::insertModeOff() {
  InsertModeOff(session_.cursor());
  insert_radio_->setChecked(false);
}

}  // namespace quillon::ui
