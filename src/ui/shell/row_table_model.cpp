#include "ui/shell/row_table_model.h"

#include <QIcon>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QThread>

#include <algorithm>

#include "core/rows/params.h"
#include "ui/shell/qt_dialogs.h"

namespace quillon::ui {
namespace {

// The text a cell shows: a long one is cut after kShownCharacters
// characters, so that no repaint lays out megabytes of text.
QString Shown(std::string_view text) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a character
    if (characters++ == RowTableModel::kShownCharacters) return ToQString(text.substr(0, i)) + QStringLiteral("…");
  }
  return ToQString(text);
}

// The tooltip of a cell: at most kTipLines lines of at most
// kTipLineCharacters characters (a longer line goes on over the next), then,
// when that is not all, "…" and the whole text's length. A tooltip of a big
// cell used to take seconds and the whole screen; the text is read only as
// far as it shows, besides counting its characters.
QString Tip(std::string_view text) {
  std::string shown;
  int line = 0, column = 0;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {  // a character starts here
      if (c == '\n' || column == RowTableModel::kTipLineCharacters) {
        if (++line == RowTableModel::kTipLines) break;
        shown += '\n';
        column = 0;
        if (c == '\n') continue;
      }
      ++column;
    }
    shown += c;
  }
  bool all = i == text.size() || (text[i] == '\n' && i + 1 == text.size());
  if (all) return ToQString(shown);
  size_t characters = std::count_if(text.begin(), text.end(),
                                    [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  return ToQString(shown) + QStringLiteral("…（共 %1 个字符）").arg(characters);
}

}  // namespace

RowTableModel::RowTableModel(RowStore& store, QObject* parent)
    : QAbstractTableModel(parent), store_(store), rows_(store.packed()) {
  store_.addObserver(this);
}

RowTableModel::~RowTableModel() { store_.removeObserver(this); }

int RowTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RowTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant RowTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()) || index.column() >= kColumnCount) return {};
  if (role == Qt::DecorationRole && index.column() == 0 && marked_.contains(index.row())) {
    static const QIcon mark = [] {
      QPixmap dot(10, 10);
      dot.fill(Qt::transparent);
      QPainter painter(&dot);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setBrush(QColor(200, 30, 30));
      painter.setPen(Qt::NoPen);
      painter.drawEllipse(1, 1, 8, 8);
      return QIcon(dot);
    }();
    return mark;
  }
  size_t r = static_cast<size_t>(index.row());
  if (role == Qt::BackgroundRole && r < heat_.size() && heat_[r] > 0) {
    return QColor(255, static_cast<int>(250 - 120 * heat_[r]), static_cast<int>(220 - 180 * heat_[r]));
  }
  if (role == Qt::ToolTipRole && r < stats_.size() && stats_[r].count > 0) {
    return QStringLiteral("执行%1次，共%2毫秒").arg(stats_[r].count).arg(stats_[r].milliseconds, 0, 'f', 2);
  }
  std::string_view text = rows_.cell(r, index.column());
  if (role == Qt::DisplayRole) return Shown(text);
  if (role == Qt::EditRole) return ToQString(text);
  if (role == Qt::ToolTipRole) return Tip(text);
  return {};
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) return section >= 0 && section < kColumnCount ? QString(kColumnTitles[section]) : QVariant();
  return section + 1;
}

namespace {
constexpr const char* kRowsMime = "application/x-quillon-rows";
}

Qt::ItemFlags RowTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags base = QAbstractTableModel::flags(index);
  if (!index.isValid()) return base | Qt::ItemIsDropEnabled;
  bool parameter = index.column() >= ParamColumn(1) && index.column() <= ParamColumn(4);
  return base | Qt::ItemIsDragEnabled | (parameter && editCell ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool RowTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !editCell || !(flags(index) & Qt::ItemIsEditable)) return false;
  return editCell(index.row(), index.column(), FromQString(value.toString()));
}

QStringList RowTableModel::mimeTypes() const { return {QString::fromLatin1(kRowsMime)}; }

QMimeData* RowTableModel::mimeData(const QModelIndexList& indexes) const {
  std::set<int> rows;
  for (const QModelIndex& index : indexes) rows.insert(index.row());
  QStringList numbers;
  for (int row : rows) numbers << QString::number(row);
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kRowsMime), numbers.join(',').toLatin1());
  return data;
}

bool RowTableModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int, const QModelIndex& parent) {
  if (action != Qt::MoveAction || !data || !data->hasFormat(QString::fromLatin1(kRowsMime))) return false;
  std::vector<int> rows;
  for (const QByteArray& number : data->data(QString::fromLatin1(kRowsMime)).split(',')) {
    bool ok = false;
    int r = number.toInt(&ok);
    if (ok) rows.push_back(r);
  }
  // Dropped onto a row: in front of it; between rows or below them: there.
  int before = row >= 0 ? row : parent.isValid() ? parent.row() : -1;
  if (!rows.empty()) emit rowsDropped(std::move(rows), before);
  // The move is the owner's: the view must not remove the dragged rows.
  return false;
}

bool RowTableModel::onOwnThread() const { return QThread::currentThread() == thread(); }

void RowTableModel::setMarkedRows(const std::set<int>& rows) {
  std::set<int> changed = marked_;
  changed.insert(rows.begin(), rows.end());
  marked_ = rows;
  for (int row : changed) {
    if (row < static_cast<int>(rows_.size())) emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole});
  }
}

void RowTableModel::setHeat(std::vector<double> heat, std::vector<ScriptRunner::RowStat> stats) {
  if (heat == heat_) return;
  heat_ = std::move(heat);
  stats_ = std::move(stats);
  if (!rows_.empty()) emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, kColumnCount - 1));
}

void RowTableModel::rowsReset() {
  if (!onOwnThread()) {
    std::lock_guard lock(pending_mutex_);
    all_dirty_ = true;
    schedule();
    return;
  }
  beginResetModel();
  rows_ = store_.packed();
  endResetModel();
}

void RowTableModel::rowInserted(int row) {
  if (!onOwnThread() || row > static_cast<int>(rows_.size())) return rowsReset();
  beginInsertRows({}, row, row);
  rows_.insert(static_cast<size_t>(row), store_.row(row));
  endInsertRows();
}

void RowTableModel::rowRemoved(int row) {
  if (!onOwnThread() || row >= static_cast<int>(rows_.size())) return rowsReset();
  beginRemoveRows({}, row, row);
  rows_.erase(static_cast<size_t>(row));
  endRemoveRows();
}

void RowTableModel::rowsReordered(int first, int count) {
  if (!onOwnThread() || first + count > static_cast<int>(rows_.size())) return rowsReset();
  // The copy shares the store's texts: only the references are copied.
  rows_ = store_.packed();
  emit dataChanged(index(first, 0), index(first + count - 1, kColumnCount - 1));
}

void RowTableModel::refreshRow(int row, int first_column, int last_column) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  rows_.replace(static_cast<size_t>(row), store_.row(row));
  emit dataChanged(index(row, first_column), index(row, last_column));
}

void RowTableModel::cellChanged(int row, int column) {
  if (onOwnThread()) return refreshRow(row, column, column);
  std::lock_guard lock(pending_mutex_);
  dirty_rows_.insert(row);
  schedule();
}

void RowTableModel::columnCleared(int) {
  std::lock_guard lock(pending_mutex_);
  all_dirty_ = true;
  schedule();
}

void RowTableModel::highlighted(int row) {
  std::lock_guard lock(pending_mutex_);
  pending_highlight_ = row;
  highlight_pending_ = true;
  schedule();
}

void RowTableModel::scrolledTo(int row) {
  if (onOwnThread()) {
    emit scrollRequested(row);
    return;
  }
  std::lock_guard lock(pending_mutex_);
  pending_scroll_ = row;
  schedule();
}

void RowTableModel::schedule() {
  if (flush_scheduled_) return;
  flush_scheduled_ = true;
  // By name: the call is made inside Qt, and what the flush reads is under
  // pending_mutex_.
  QMetaObject::invokeMethod(this, "flush", Qt::QueuedConnection);
}

void RowTableModel::flush() {
  std::set<int> rows;
  bool all, highlight;
  int highlight_row, scroll_row;
  {
    std::lock_guard lock(pending_mutex_);
    rows.swap(dirty_rows_);
    all = all_dirty_;
    highlight = highlight_pending_;
    highlight_row = pending_highlight_;
    scroll_row = pending_scroll_;
    all_dirty_ = highlight_pending_ = false;
    pending_scroll_ = -1;
    flush_scheduled_ = false;
  }
  if (all) {
    if (static_cast<int>(rows_.size()) != store_.count()) {
      beginResetModel();
      rows_ = store_.packed();
      endResetModel();
    } else {
      rows_ = store_.packed();
      if (!rows_.empty()) emit dataChanged(index(0, 0), index(static_cast<int>(rows_.size()) - 1, kColumnCount - 1));
    }
  } else {
    for (int row : rows) refreshRow(row, 0, kColumnCount - 1);
  }
  if (scroll_row >= 0) emit scrollRequested(scroll_row);
  if (highlight) emit highlightRequested(highlight_row);
}

}  // namespace quillon::ui
