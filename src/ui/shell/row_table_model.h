#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <mutex>
#include <string>
#include <set>
#include <vector>

#include "core/rows/row_store.h"
#include "runner/script_runner.h"

namespace quillon::ui {

// The rows of a RowStore as a table for a list view; the store keeps
// owning them. Changes made on the user-interface thread show at once;
// those of a running script (its output column, the row it is on) are
// gathered and shown together when the event loop comes round, so a fast
// script cannot flood it. A cell longer than kShownCharacters shows its
// beginning and "…"; its tooltip shows a few lines of it and, when that is
// not all, how many characters it has ("修改" has the whole text).
class RowTableModel : public QAbstractTableModel, private RowObserver {
  Q_OBJECT

 public:
  static constexpr int kShownCharacters = 300;
  static constexpr int kTipLines = 5;
  static constexpr int kTipLineCharacters = 60;

  explicit RowTableModel(RowStore& store, QObject* parent = nullptr);
  ~RowTableModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // Rows can be dragged within the list; the model only tells where they
  // were dropped (rowsDropped), whoever owns the rows moves them.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Parameters 1 to 4 can be edited in place when `editCell` is set: it
  // makes the change (one edit that can be undone) and says whether it did.
  std::function<bool(int row, int column, std::string text)> editCell;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

  // Shows what a running script changed meanwhile now (the event loop
  // does it by itself).
  Q_INVOKABLE void flush();

  // Rows shown with a mark in front (breakpoints).
  void setMarkedRows(const std::set<int>& rows);
  // Rows tinted by how often they ran (0 to 1 each), with their counts and
  // times in the tooltip; nothing takes the tint away.
  void setHeat(std::vector<double> heat, std::vector<ScriptRunner::RowStat> stats);

 signals:
  void highlightRequested(int row);
  // Rows dragged onto the place in front of `before` (the end for -1).
  void rowsDropped(std::vector<int> rows, int before);
  void scrollRequested(int row);

 private:
  void rowsReset() override;
  void rowInserted(int row) override;
  void rowRemoved(int row) override;
  void cellChanged(int row, int column) override;
  void columnCleared(int column) override;
  void rowsReordered(int first, int count) override;
  void highlighted(int row) override;
  void scrolledTo(int row) override;

  bool onOwnThread() const;
  void refreshRow(int row, int first_column, int last_column);
  void schedule();  // caller holds pending_mutex_

  RowStore& store_;
  PackedRows rows_;  // what the views see, kept in step with the store

  std::mutex pending_mutex_;
  std::set<int> dirty_rows_;
  bool all_dirty_ = false;
  int pending_highlight_ = -1;
  bool highlight_pending_ = false;
  int pending_scroll_ = -1;
  bool flush_scheduled_ = false;
  std::set<int> marked_;
  std::vector<double> heat_;
  std::vector<ScriptRunner::RowStat> stats_;
};

}  // namespace quillon::ui
