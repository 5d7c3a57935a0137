#include "core/editing/editing.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "core/editing/breakpoints.h"
#include "core/project/script_file.h"
#include "core/project/workspace.h"
#include "core/rows/row_store.h"
#include "core/text/file_io.h"
#include "support/rows_text.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace quillon {
namespace {

using testing::Row;
using testing::RowsText;

class Editing : public ::testing::Test {
 protected:
  void fill(std::initializer_list<const char*> marks) {
    for (const char* mark : marks) rows.insertRow(-1, Row({mark}));
  }
  RowStore rows;
  RowStore clipboard;
  InsertCursor cursor;
};

TEST_F(Editing, AddRowAppendsWhenInsertModeIsOff) {
  for (const char* mark : {"a", "b", "c"}) AddRow(rows, cursor, Row({mark}));
  EXPECT_EQ(RowsText(rows), "a|b|c");
  EXPECT_EQ(cursor.position, -1);
}

TEST_F(Editing, AddRowInInsertModeGoesInFrontOfTheCurrentRow) {
  fill({"0", "1", "2", "3"});
  InsertModeOn(cursor, 2);
  AddRow(rows, cursor, Row({"A"}));
  AddRow(rows, cursor, Row({"B"}));
  EXPECT_EQ(RowsText(rows), "0|1|A|B|2|3");
  EXPECT_EQ(cursor.position, 4);
}

TEST_F(Editing, InsertModeWithoutCurrentRowAppends) {
  fill({"0"});
  InsertModeOn(cursor, -1);
  AddRow(rows, cursor, Row({"A"}));
  EXPECT_EQ(RowsText(rows), "0|A");
  EXPECT_EQ(cursor.position, -1);
  EXPECT_TRUE(cursor.insertMode);
}

TEST_F(Editing, LeftClickMovesThePositionOnlyInInsertMode) {
  ListClicked(cursor, 3);
  EXPECT_EQ(cursor.position, -1);
  InsertModeOn(cursor, 1);
  ListClicked(cursor, 3);
  EXPECT_EQ(cursor.position, 3);
  ListClicked(cursor, -1);
  EXPECT_EQ(cursor.position, -1);
}

TEST_F(Editing, CopyTakesTheSelectionInListOrder) {
  fill({"0", "1", "2", "3", "4", "5"});
  CopyRows(rows, clipboard, {5, 1, 3, 99});
  EXPECT_EQ(RowsText(clipboard), "1|3|5");
  PasteRows(rows, clipboard, cursor);
  EXPECT_EQ(RowsText(rows), "0|1|2|3|4|5|1|3|5");
}

TEST_F(Editing, PasteAtAPositionKeepsClipboardOrder) {
  fill({"0", "1", "2", "3"});
  CopyRows(rows, clipboard, {0, 1, 3});
  InsertModeOn(cursor, 2);
  PasteRows(rows, clipboard, cursor);
  EXPECT_EQ(RowsText(rows), "0|1|0|1|3|2|3");
  EXPECT_EQ(cursor.position, 5);
  PasteRows(rows, clipboard, cursor);  // the clipboard keeps its rows
  EXPECT_EQ(RowsText(rows), "0|1|0|1|3|0|1|3|2|3");
}

TEST_F(Editing, PasteAtAPositionPastTheEndAppendsInOrder) {
  fill({"0"});
  CopyRows(rows, clipboard, {0});
  clipboard.insertRow(-1, Row({"x"}));
  cursor.position = 5;
  PasteRows(rows, clipboard, cursor);
  EXPECT_EQ(RowsText(rows), "0|0|x");
}

TEST_F(Editing, CopyWithoutSelectionEmptiesTheClipboard) {
  fill({"0"});
  CopyRows(rows, clipboard, {0});
  CopyRows(rows, clipboard, {});
  PasteRows(rows, clipboard, cursor);
  EXPECT_EQ(RowsText(rows), "0");
}

TEST_F(Editing, DeleteEndsInsertModeOnlyWhenItDeletes) {
  fill({"0", "1", "2"});
  InsertModeOn(cursor, 1);
  DeleteRows(rows, cursor, {});
  EXPECT_TRUE(cursor.insertMode);
  DeleteRows(rows, cursor, {2, 0});
  EXPECT_EQ(RowsText(rows), "1");
  EXPECT_FALSE(cursor.insertMode);
  EXPECT_EQ(cursor.position, -1);
}

TEST_F(Editing, CutAndClear) {
  fill({"0", "1", "2"});
  CutRows(rows, clipboard, cursor, {1});
  EXPECT_EQ(RowsText(rows), "0|2");
  EXPECT_EQ(RowsText(clipboard), "1");
  InsertModeOn(cursor, 0);
  ClearRows(rows, cursor);
  EXPECT_EQ(rows.count(), 0);
  EXPECT_FALSE(cursor.insertMode);
}

TEST_F(Editing, ModifyParameterAsksForAnIndexFromOneToFour) {
  rows.insertRow(-1, Row({"", "找图", "p1", "p2", "p3", "p4"}));
  testing::ScriptedDialogs dialogs;
  dialogs.texts = {"0", "5", "abc", std::nullopt, "3", "new", "2", std::nullopt};
  for (int i = 0; i < 6; ++i) ModifyParameter(rows, 0, dialogs);
  EXPECT_EQ(dialogs.messages, std::vector<std::string>(3, "错误|参数索引为1-4"));
  EXPECT_EQ(dialogs.questions.back(), "修改内容|p2");
  EXPECT_EQ(dialogs.questions[dialogs.questions.size() - 3], "修改内容|p3");
  EXPECT_EQ(RowsText(rows), ",找图,p1,p2,new,p4");

  size_t asked = dialogs.questions.size();
  ModifyParameter(rows, -1, dialogs);  // no current row
  ModifyParameter(rows, 1, dialogs);
  EXPECT_EQ(dialogs.questions.size(), asked);
}

class MergeImportTest : public Editing {
 protected:
  MergeImportTest() : workspace(home.path(), rows, dialogs) {
    std::filesystem::create_directories(current / "data");
    workspace.setCurrentPath(current.path().string());
  }
  testing::TempFolder home, current, source;
  testing::ScriptedDialogs dialogs;
  ProjectWorkspace workspace;
};

TEST_F(MergeImportTest, AppendsRowsAndCopiesMissingPictures) {
  fill({"mine"});
  InsertModeOn(cursor, 0);
  SaveScriptFile({Row({"a"}), Row({"", "找图", "p.bmp"})}, source / "脚本.edb");
  std::filesystem::create_directories(source / "data" / "sub");
  WriteFileAtomically(source / "data" / "p.bmp", "new p");
  WriteFileAtomically(source / "data" / "q.BMP", "q");
  WriteFileAtomically(source / "data" / "lib.txt", "font");
  WriteFileAtomically(source / "data" / "sub" / "r.bmp", "r");
  WriteFileAtomically(current / "data" / "p.bmp", "old p");
  clipboard.insertRow(-1, Row({"clip"}));
  dialogs.folders = {source.path().string()};

  MergeImport(workspace, rows, clipboard, dialogs);

  EXPECT_EQ(RowsText(rows), "mine|a|,找图,p.bmp");
  EXPECT_EQ(cursor.position, 0);
  EXPECT_EQ(clipboard.count(), 0);
  EXPECT_EQ(*ReadFileBytes(current / "data" / "p.bmp").bytes, "old p");
  EXPECT_EQ(*ReadFileBytes(current / "data" / "q.BMP").bytes, "q");
  EXPECT_FALSE(std::filesystem::exists(current / "data" / "lib.txt"));
  EXPECT_FALSE(std::filesystem::exists(current / "data" / "r.bmp"));
}

TEST_F(MergeImportTest, FolderWithoutScriptAddsNothing) {
  fill({"mine"});
  std::filesystem::create_directories(source / "data");
  WriteFileAtomically(source / "data" / "p.bmp", "p");
  clipboard.insertRow(-1, Row({"clip"}));
  dialogs.folders = {source.path().string()};
  MergeImport(workspace, rows, clipboard, dialogs);
  EXPECT_EQ(RowsText(rows), "mine");
  EXPECT_EQ(clipboard.count(), 0);
  EXPECT_FALSE(std::filesystem::exists(current / "data" / "p.bmp"));
}

// Each kind of edit, undone and redone: the rows go back and forth exactly.
TEST_F(Editing, EveryEditIsUndoneAndRedone) {
  struct Case {
    const char* name;
    std::function<void(RowStore&, RowStore&, InsertCursor&)> edit;
    const char* after;
  };
  const Case cases[] = {
      {"set a cell", [](RowStore& r, RowStore&, InsertCursor&) { r.setText(1, 2, "x"); }, "a|b,,x|c|d"},
      {"add in front", [](RowStore& r, RowStore&, InsertCursor& c) { InsertModeOn(c, 0), AddRow(r, c, Row({"n"})); },
       "n|a|b|c|d"},
      {"delete some", [](RowStore& r, RowStore&, InsertCursor& c) { DeleteRows(r, c, {3, 0, 1}); }, "c"},
      {"paste", [](RowStore& r, RowStore& clip, InsertCursor& c) { CopyRows(r, clip, {0, 3}), PasteRows(r, clip, c); },
       "a|b|c|d|a|d"},
      {"move up", [](RowStore& r, RowStore&, InsertCursor&) { MoveRows(r, {2, 3}, true); }, "a|c|d|b"},
      {"move down", [](RowStore& r, RowStore&, InsertCursor&) { MoveRows(r, {0}, false); }, "b|a|c|d"},
      {"drag to the end", [](RowStore& r, RowStore&, InsertCursor&) { MoveRowsTo(r, {0, 2}, -1); }, "b|d|a|c"},
      {"clear", [](RowStore& r, RowStore&, InsertCursor& c) { ClearRows(r, c); }, ""},
      {"several changes", [](RowStore& r, RowStore&, InsertCursor& c) {
         r.setText(0, 0, "top");
         DeleteRows(r, c, {1});
         r.insertRow(1, Row({"m"}));
         MoveRows(r, {3}, true);
         r.setText(1, 1, "等待");
       }, "top|m,等待|d|c"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RowStore store, clip;
    InsertCursor at;
    for (const char* mark : {"a", "b", "c", "d"}) store.insertRow(-1, Row({mark}));
    EditHistory history;
    {
      EditHistory::Step step(history, store);
      test.edit(store, clip, at);
    }
    EXPECT_EQ(RowsText(store), test.after);
    ASSERT_TRUE(history.undo(store));
    EXPECT_EQ(RowsText(store), "a|b|c|d");
    EXPECT_FALSE(history.undo(store));
    ASSERT_TRUE(history.redo(store));
    EXPECT_EQ(RowsText(store), test.after);
    ASSERT_TRUE(history.undo(store));
    EXPECT_EQ(RowsText(store), "a|b|c|d");
  }
}

TEST_F(Editing, StepsAreUndoneOneByOneAndANewEditEndsTheRedo) {
  fill({"a"});
  EditHistory history;
  {
    EditHistory::Step step(history, rows);  // nothing changed: no step
  }
  EXPECT_FALSE(history.canUndo());
  for (const char* text : {"1", "2", "3"}) {
    EditHistory::Step step(history, rows);
    rows.setText(0, 2, text);
    EditHistory::Step inner(history, rows);  // part of the outer step
    rows.setText(0, 3, text);
  }
  history.undo(rows);
  EXPECT_EQ(RowsText(rows), "a,,2,2");
  history.undo(rows);
  EXPECT_EQ(RowsText(rows), "a,,1,1");
  {
    EditHistory::Step step(history, rows);
    rows.setText(0, 2, "x");
  }
  EXPECT_FALSE(history.canRedo());
  history.undo(rows);
  history.undo(rows);
  EXPECT_EQ(RowsText(rows), "a");
}

// The rows of one recording arrive one by one and go back as one step.
TEST_F(Editing, StepsOfOneGroupAreOneStep) {
  EditHistory history;
  for (const char* mark : {"a", "b"}) {
    EditHistory::Step step(history, rows, 1);
    rows.insertRow(-1, Row({mark}));
  }
  for (const char* mark : {"c", "d"}) {
    EditHistory::Step step(history, rows, 2);
    rows.insertRow(-1, Row({mark}));
  }
  history.undo(rows);
  EXPECT_EQ(RowsText(rows), "a|b");
  history.undo(rows);
  EXPECT_EQ(RowsText(rows), "");
}

// A run writes its counters on its own thread meanwhile: they are no edit.
TEST_F(Editing, ChangesOfAnotherThreadAreNotPartOfTheStep) {
  fill({"a", "b"});
  EditHistory history;
  {
    EditHistory::Step step(history, rows);
    rows.setText(0, 2, "x");
    std::thread([&] { rows.setText(1, kOutputColumn, "7"); }).join();
  }
  history.undo(rows);
  EXPECT_EQ(RowsText(rows), "a|b,,,,,,,7");
}

// Breakpoints follow their rows as rows come and go above them, go with
// their row, and read and write as the settings keep them.
TEST_F(Editing, BreakpointsFollowTheirRows) {
  fill({"0", "1", "2", "3", "4"});
  Breakpoints breakpoints(rows);
  int told = 0;
  breakpoints.onChanged = [&] { ++told; };
  breakpoints.setText("2,4,x,-1,5");
  EXPECT_EQ(breakpoints.rows(), (std::set<int>{1, 3, 4}));
  rows.insertRow(0, Row({"n"}));
  EXPECT_EQ(breakpoints.text(), "3,5,6");
  rows.removeRow(2);  // the row of the first breakpoint
  EXPECT_EQ(breakpoints.text(), "4,5");
  rows.insertRow(-1, Row({"end"}));  // below them all: nothing moves
  breakpoints.toggle(0);
  breakpoints.toggle(3);
  EXPECT_EQ(breakpoints.text(), "1,5");
  EXPECT_EQ(told, 5);
}

}  // namespace
}  // namespace quillon
