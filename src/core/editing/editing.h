#pragma once

#include <deque>
#include <vector>

#include "core/rows/row_store.h"

#include "core/rows/script_row.h"

namespace quillon {

class Dialogs;
class ProjectWorkspace;
class RowStore;

// Where panels add rows. A position of -1, or one at or past the end,
// appends.
struct InsertCursor {
  int position = -1;
  bool insertMode = false;
};

// The one way rows are added: at the insert position, scrolled into view;
// in insert mode the position then moves below the new row. Returns the
// new row's index.
int AddRow(RowStore& rows, InsertCursor& cursor, ScriptRow texts);

// "插入状态[ctrl+a]": rows now go in front of the current row (-1: none).
void InsertModeOn(InsertCursor& cursor, int current_row);
// "取消插入[ctrl+z]".
void InsertModeOff(InsertCursor& cursor);
// A left click in the list: in insert mode the current row after the click
// becomes the insert position.
void ListClicked(InsertCursor& cursor, int current_row);

// The selection is a list of row indexes in any order; indexes outside the
// list are ignored.
void CopyRows(const RowStore& rows, RowStore& clipboard, const std::vector<int>& selection);
void PasteRows(RowStore& rows, const RowStore& clipboard, InsertCursor& cursor);
void DeleteRows(RowStore& rows, InsertCursor& cursor, const std::vector<int>& selection);
void CutRows(RowStore& rows, RowStore& clipboard, InsertCursor& cursor, const std::vector<int>& selection);
// "清空".
void ClearRows(RowStore& rows, InsertCursor& cursor);
// "修改": asks for a parameter number (1 to 4) and its new text.
void ModifyParameter(RowStore& rows, int current_row, Dialogs& dialogs);
// Moves the selected rows one place up (or down), each past its neighbour
// that is not selected; rows at the edge stay. Gives the rows' new places.
std::vector<int> MoveRows(RowStore& rows, const std::vector<int>& selection, bool up);

// Moves the selected rows, in their order, in front of the row `before`
// (to the end for -1 or past the end). Gives the rows' new places.
std::vector<int> MoveRowsTo(RowStore& rows, const std::vector<int>& selection, int before);

// Undo and redo of edits. An edit is recorded as what it changed (the rows
// it touched, kept by reference), never as a copy of the script, so an
// edit of a script of a million rows costs what it touches. Up to kLimit
// steps are kept. Used from the user-interface thread only.
class EditHistory {
 public:
  static constexpr size_t kLimit = 100;

  // What the rows go through on this thread while a Step lives is one step
  // to undo; a step that changed nothing is not kept. A Step opened while
  // another is open belongs to the outer one. Steps of one nonzero `group`
  // that follow each other make one step (the rows of one recording).
  class Step {
   public:
    Step(EditHistory& history, RowStore& rows, int group = 0);
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    EditHistory& history_;
    RowStore& rows_;
    int group_;
    bool outer_;
    RowJournal journal_;
  };

  // Back to the rows before the last step; false when there is none.
  bool undo(RowStore& rows);
  bool redo(RowStore& rows);
  void clear();
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }

 private:
  struct Entry {
    RowJournal journal;
    int group = 0;
  };
  // Takes the changes of `entry` back; what that did is the entry that
  // goes the other way.
  static Entry TakeBack(RowStore& rows, Entry entry);
  void keep(std::deque<Entry>& entries, Entry entry);

  std::deque<Entry> undo_, redo_;
  bool open_ = false;
};

// "导入合并": appends another project's rows and copies its pictures that
// the current project does not have yet. The clipboard ends empty.
void MergeImport(ProjectWorkspace& workspace, RowStore& rows, RowStore& clipboard, Dialogs& dialogs);

}  // namespace quillon
