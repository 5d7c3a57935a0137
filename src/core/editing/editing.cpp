#include "core/editing/editing.h"

#include <algorithm>
#include <filesystem>

#include "core/project/dialogs.h"
#include "core/project/script_file.h"
#include "core/project/workspace.h"
#include "core/rows/params.h"
#include "core/rows/row_store.h"
#include "core/text/ascii.h"
#include "core/text/file_io.h"

namespace quillon {
namespace {

// The selected rows that exist, ascending, each once.
std::vector<int> ValidSelection(const RowStore& rows, std::vector<int> selection) {
  int count = rows.count();
  std::erase_if(selection, [&](int row) { return row < 0 || row >= count; });
  std::sort(selection.begin(), selection.end());
  selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
  return selection;
}

void CopyMissingPictures(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::directory_iterator it(from, ec);
  if (ec) return;
  for (const auto& entry : it) {
    if (!entry.is_regular_file(ec)) continue;
    const std::filesystem::path& source = entry.path();
    if (!EqualsIgnoreAsciiCase(source.extension().string(), ".bmp")) continue;
    std::filesystem::path target = to / source.filename();
    if (std::filesystem::exists(target, ec)) continue;
    // copy_options::none refuses an existing target, so a picture that
    // appeared in the meantime is not overwritten either.
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::none, ec);
  }
}

}  // namespace

int AddRow(RowStore& rows, InsertCursor& cursor, ScriptRow texts) {
  int index = rows.insertRow(cursor.position, std::move(texts));
  rows.scrollTo(index);
  if (cursor.insertMode && cursor.position != -1) ++cursor.position;
  return index;
}

void InsertModeOn(InsertCursor& cursor, int current_row) {
  cursor.insertMode = true;
  cursor.position = current_row < 0 ? -1 : current_row;
}

void InsertModeOff(InsertCursor& cursor) {
  cursor.insertMode = false;
  cursor.position = -1;
}

void ListClicked(InsertCursor& cursor, int current_row) {
  if (cursor.insertMode) cursor.position = current_row < 0 ? -1 : current_row;
}

void CopyRows(const RowStore& rows, RowStore& clipboard, const std::vector<int>& selection) {
  std::vector<ScriptRow> copied;
  for (int row : ValidSelection(rows, selection)) copied.push_back(rows.row(row));
  clipboard.assign(std::move(copied));
}

void PasteRows(RowStore& rows, const RowStore& clipboard, InsertCursor& cursor) {
  std::vector<ScriptRow> block = clipboard.rows();
  if (block.empty()) return;
  if (cursor.position == -1) {
    for (ScriptRow& row : block) rows.insertRow(-1, std::move(row));
    return;
  }
  // The block lands in clipboard order at the insert position, also when
  // the position lies past the end (after another project was opened).
  int at = std::min(cursor.position, rows.count());
  for (ScriptRow& row : block) rows.insertRow(at++, std::move(row));
  cursor.position += static_cast<int>(block.size());
}

void DeleteRows(RowStore& rows, InsertCursor& cursor, const std::vector<int>& selection) {
  std::vector<int> doomed = ValidSelection(rows, selection);
  if (doomed.empty()) return;
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) rows.removeRow(*it);
  InsertModeOff(cursor);
}

void CutRows(RowStore& rows, RowStore& clipboard, InsertCursor& cursor, const std::vector<int>& selection) {
  CopyRows(rows, clipboard, selection);
  DeleteRows(rows, cursor, selection);
}

void ClearRows(RowStore& rows, InsertCursor& cursor) {
  rows.clear();
  InsertModeOff(cursor);
}

void ModifyParameter(RowStore& rows, int current_row, Dialogs& dialogs) {
  if (current_row < 0 || current_row >= rows.count()) return;
  std::optional<std::string> index = dialogs.askText("输入要修改的参数索引", "1");
  if (!index) return;
  int k = ParseInt(*index);
  if (k < 1 || k > 4) {
    dialogs.message("错误", "参数索引为1-4");
    return;
  }
  int column = ParamColumn(k);
  std::optional<std::string> text = dialogs.askText("修改内容", rows.text(current_row, column));
  if (!text) return;
  std::string warning = CutWarning(*text);
  rows.setText(current_row, column, std::move(*text));
  if (!warning.empty()) dialogs.message("提示", warning);
}

void MergeImport(ProjectWorkspace& workspace, RowStore& rows, RowStore& clipboard, Dialogs& dialogs) {
  clipboard.clear();
  std::string folder = workspace.ChooseProjectFolder();
  if (folder.empty()) return;
  std::filesystem::path script = std::filesystem::path(folder) / kScriptFileName;
  if (IsRegularFile(script)) {
    FileBytes bytes = ReadFileBytes(script);
    if (!bytes.bytes) {
      dialogs.message("错误", script.string() + ": " + bytes.error);
      return;
    }
    LoadScriptFile(*bytes.bytes, clipboard);
  }
  if (clipboard.count() == 0) return;
  for (ScriptRow& row : clipboard.rows()) rows.insertRow(-1, std::move(row));
  CopyMissingPictures(std::filesystem::path(folder) / kDataFolderName, workspace.dataFolder());
  clipboard.clear();
}

namespace {

// Puts the rows in the order `order` gives (the row that goes to place k
// stood at order[k]), touching only the span that changes.
void Reorder(RowStore& rows, const std::vector<int>& order) {
  int n = static_cast<int>(order.size());
  int first = 0, last = n - 1;
  while (first < n && order[static_cast<size_t>(first)] == first) ++first;
  while (last > first && order[static_cast<size_t>(last)] == last) --last;
  if (first >= n) return;
  rows.reorder(first, std::vector<int>(order.begin() + first, order.begin() + last + 1));
}

}  // namespace

std::vector<int> MoveRows(RowStore& rows, const std::vector<int>& selection, bool up) {
  int n = rows.count();
  std::vector<int> order(static_cast<size_t>(n));
  for (int r = 0; r < n; ++r) order[static_cast<size_t>(r)] = r;
  std::vector<bool> chosen(static_cast<size_t>(n), false);
  for (int r : selection) {
    if (r >= 0 && r < n) chosen[static_cast<size_t>(r)] = true;
  }
  if (up) {
    for (int r = 1; r < n; ++r) {
      if (chosen[static_cast<size_t>(r)] && !chosen[static_cast<size_t>(r - 1)]) {
        std::swap(order[static_cast<size_t>(r)], order[static_cast<size_t>(r - 1)]);
        chosen[static_cast<size_t>(r - 1)] = true, chosen[static_cast<size_t>(r)] = false;
      }
    }
  } else {
    for (int r = n - 2; r >= 0; --r) {
      if (chosen[static_cast<size_t>(r)] && !chosen[static_cast<size_t>(r + 1)]) {
        std::swap(order[static_cast<size_t>(r)], order[static_cast<size_t>(r + 1)]);
        chosen[static_cast<size_t>(r + 1)] = true, chosen[static_cast<size_t>(r)] = false;
      }
    }
  }
  Reorder(rows, order);
  std::vector<int> places;
  for (int r = 0; r < n; ++r) {
    if (chosen[static_cast<size_t>(r)]) places.push_back(r);
  }
  return places;
}

std::vector<int> MoveRowsTo(RowStore& rows, const std::vector<int>& selection, int before) {
  int n = rows.count();
  if (before < 0 || before > n) before = n;
  std::vector<bool> chosen(static_cast<size_t>(n), false);
  for (int r : selection) {
    if (r >= 0 && r < n) chosen[static_cast<size_t>(r)] = true;
  }
  std::vector<int> moving, staying;
  int insert_at = 0;
  for (int r = 0; r < n; ++r) {
    if (chosen[static_cast<size_t>(r)]) {
      moving.push_back(r);
    } else {
      if (r < before) ++insert_at;
      staying.push_back(r);
    }
  }
  std::vector<int> places;
  if (moving.empty()) return places;
  for (size_t k = 0; k < moving.size(); ++k) places.push_back(insert_at + static_cast<int>(k));
  staying.insert(staying.begin() + insert_at, moving.begin(), moving.end());
  Reorder(rows, staying);
  return places;
}

EditHistory::Step::Step(EditHistory& history, RowStore& rows, int group)
    : history_(history), rows_(rows), group_(group), outer_(!history.open_) {
  if (!outer_) return;
  history_.open_ = true;
  rows_.openJournal(&journal_);
}

EditHistory::Step::~Step() {
  if (!outer_) return;
  rows_.closeJournal();
  history_.open_ = false;
  if (journal_.changes.empty()) return;
  history_.redo_.clear();
  std::deque<Entry>& undo = history_.undo_;
  if (group_ != 0 && !undo.empty() && undo.back().group == group_) {
    auto& changes = undo.back().journal.changes;
    changes.insert(changes.end(), std::make_move_iterator(journal_.changes.begin()),
                   std::make_move_iterator(journal_.changes.end()));
    return;
  }
  history_.keep(undo, Entry{std::move(journal_), group_});
}

void EditHistory::keep(std::deque<Entry>& entries, Entry entry) {
  entries.push_back(std::move(entry));
  if (entries.size() > kLimit) entries.pop_front();
}

EditHistory::Entry EditHistory::TakeBack(RowStore& rows, Entry entry) {
  Entry back{{}, entry.group};
  rows.openJournal(&back.journal);
  auto& changes = entry.journal.changes;
  for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
    std::visit(
        [&](auto& change) {
          using Change = std::decay_t<decltype(change)>;
          if constexpr (std::is_same_v<Change, RowJournal::Inserted>) {
            rows.removeRow(change.row);
          } else if constexpr (std::is_same_v<Change, RowJournal::Replaced>) {
            RowView was = change.was.view();
            if (change.removed) {
              ScriptRow texts;
              for (int c = 0; c < kColumnCount; ++c) texts[static_cast<size_t>(c)] = std::string(was[static_cast<size_t>(c)]);
              rows.insertRow(change.row, std::move(texts));
            } else {
              rows.setRow(change.row, was);
            }
          } else if constexpr (std::is_same_v<Change, RowJournal::Reset>) {
            rows.assign(std::move(change.was));
          } else {
            rows.reorder(change.first, std::move(change.from));
          }
        },
        *it);
  }
  rows.closeJournal();
  return back;
}

bool EditHistory::undo(RowStore& rows) {
  if (undo_.empty() || open_) return false;
  Entry entry = std::move(undo_.back());
  undo_.pop_back();
  keep(redo_, TakeBack(rows, std::move(entry)));
  return true;
}

bool EditHistory::redo(RowStore& rows) {
  if (redo_.empty() || open_) return false;
  Entry entry = std::move(redo_.back());
  redo_.pop_back();
  keep(undo_, TakeBack(rows, std::move(entry)));
  return true;
}

void EditHistory::clear() {
  undo_.clear();
  redo_.clear();
}

}  // namespace quillon
