#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>

#include "core/rows/row_texts.h"
#include "ui/editor/editor_context.h"

// The control blocks every find panel shares, with the same control names
// in each: the region, the success action, the failure action and the
// similarity. Each block is made at a place of the panel and gives the text
// its row needs.
namespace quillon::ui::find {

// The whole screen or a region typed or picked ("选区域").
struct RegionBlock {
  QGroupBox* group;
  QRadioButton* whole;
  QRadioButton* region;
  QLineEdit* left;
  QLineEdit* top;
  QLineEdit* right;
  QLineEdit* bottom;
  QPushButton* pick;

  RegionBlock(QWidget* panel, QPoint at, const char* title, const char* whole_text, const char* region_text);
  bool regionChosen() const { return region->isChecked(); }
  // The four boxes read as numbers (text that is no number reads 0).
  SearchRange boxes() const;
  // "0,0,0,0" for the whole screen, else the four boxes.
  SearchRange range() const;
  void show(const platform::Rect& r);
};

// "无", "跳到书签", "鼠标动作" and (unless taken out) "鼠标移动".
struct SuccessBlock {
  QComboBox* choice;
  QLineEdit* bookmark;
  QComboBox* button;
  QComboBox* action;
  QLineEdit* dx;
  QLineEdit* dy;

  SuccessBlock(QWidget* panel, QPoint at);
  FindAction text() const;
  // The cursor move is offered only where the real cursor may move.
  void offerMove(bool offered);
};

// "无" or "跳到书签".
struct FailureBlock {
  QComboBox* choice;
  QLineEdit* bookmark;

  FailureBlock(QWidget* panel, QPoint at);
  FindAction text() const;
};

QLineEdit* SimilarityBox(QWidget* panel, QRect at);

// "选区域": the editor out of the way, the picker, the boxes filled (zeros
// when cancelled), the editor back.
void PickIntoRegion(EditorContext& context, QWidget* panel, RegionBlock& region, bool window_mode);

// Out of the way of a test or a capture, and back.
void MinimiseEditor(EditorContext& context, QWidget* panel, int wait_ms);
void RestoreEditor(QWidget* panel);

}  // namespace quillon::ui::find
