#include "ui/editor/panels/find_blocks.h"

#include "core/rows/params.h"
#include "ui/editor/panels/panel_controls.h"
#include "ui/editor/region_picker.h"

namespace quillon::ui::find {

using namespace panel;

namespace {

QRect At(QPoint origin, int x, int y, int w, int h) { return {origin.x() + x, origin.y() + y, w, h}; }

}  // namespace

RegionBlock::RegionBlock(QWidget* panel, QPoint at, const char* title, const char* whole_text,
                         const char* region_text) {
  group = Named(new QGroupBox(QString::fromUtf8(title), panel), title, At(at, 0, 0, 307, 66));
  whole = Radio(group, "单选框_找图_全屏", whole_text, {6, 18, 86, 20});
  region = Radio(group, "单选框_找图_区域", region_text, {94, 18, 80, 20});
  whole->setChecked(true);
  pick = Named(new QPushButton(QStringLiteral("选区域"), group), "选区域", {236, 16, 64, 22});
  Label(group, "左", {6, 42, 14, 20});
  left = Edit(group, "编辑框_矩形_左", {20, 40, 50, 22});
  Label(group, "上", {76, 42, 14, 20});
  top = Edit(group, "编辑框_矩形_上", {90, 40, 50, 22});
  Label(group, "右", {146, 42, 14, 20});
  right = Edit(group, "编辑框_矩形_右", {160, 40, 50, 22});
  Label(group, "下", {216, 42, 14, 20});
  bottom = Edit(group, "编辑框_矩形_下", {230, 40, 50, 22});
}

SearchRange RegionBlock::boxes() const {
  return {ParseInt(Text(left)), ParseInt(Text(top)), ParseInt(Text(right)), ParseInt(Text(bottom))};
}

SearchRange RegionBlock::range() const { return regionChosen() ? boxes() : SearchRange::Whole(); }

void RegionBlock::show(const platform::Rect& r) {
  left->setText(QString::number(r.left));
  top->setText(QString::number(r.top));
  right->setText(QString::number(r.right));
  bottom->setText(QString::number(r.bottom));
}

SuccessBlock::SuccessBlock(QWidget* panel, QPoint at) {
  Label(panel, "成功", At(at, 0, 2, 28, 20));
  choice = Combo(panel, "组合框_找图_成功", {"无", "跳到书签", "鼠标动作", "鼠标移动"}, At(at, 28, 0, 84, 22));
  Label(panel, "书签", At(at, 116, 2, 28, 20));
  bookmark = Edit(panel, "编辑框_成功书签", At(at, 144, 0, 80, 22));
  button = Combo(panel, "组合框_鼠标_按键", {"左键", "右键", "中键"}, At(at, 28, 24, 56, 22));
  action = Combo(panel, "组合框_鼠标_动作", {"单击", "双击", "按下", "放开"}, At(at, 88, 24, 56, 22));
  Label(panel, "偏移", At(at, 150, 26, 28, 20));
  dx = Edit(panel, "编辑框_偏移X", At(at, 178, 24, 40, 22), "0");
  dy = Edit(panel, "编辑框_偏移Y", At(at, 222, 24, 40, 22), "0");
}

FindAction SuccessBlock::text() const {
  int32_t x = ParseInt(Text(dx)), y = ParseInt(Text(dy));
  switch (choice->currentIndex()) {
    case 1: return FindAction::Bookmark(Text(bookmark));
    case 2: return FindAction::Mouse(Text(button), Text(action), x, y);
    case 3: return FindAction::Move(x, y);
    default: return {};
  }
}

void SuccessBlock::offerMove(bool offered) {
  if (!offered && choice->count() == 4) choice->removeItem(3);
  if (offered && choice->count() < 4) choice->addItem(QStringLiteral("鼠标移动"));
}

FailureBlock::FailureBlock(QWidget* panel, QPoint at) {
  Label(panel, "失败", At(at, 0, 2, 28, 20));
  choice = Combo(panel, "组合框_找图_失败", {"无", "跳到书签"}, At(at, 28, 0, 84, 22));
  Label(panel, "书签", At(at, 116, 2, 28, 20));
  bookmark = Edit(panel, "编辑框_失败书签", At(at, 144, 0, 80, 22));
}

FindAction FailureBlock::text() const {
  return choice->currentIndex() == 1 ? FindAction::Bookmark(Text(bookmark)) : FindAction{};
}

QLineEdit* SimilarityBox(QWidget* panel, QRect at) {
  Label(panel, "相似度", {at.x() - 40, at.y() + 1, 40, 20});
  return Edit(panel, "编辑框_相似度", at, "90");
}

void MinimiseEditor(EditorContext& context, QWidget* panel, int wait_ms) {
  panel->window()->showMinimized();
  context.session.desktop().pumpingWait(wait_ms);
}

void RestoreEditor(QWidget* panel) {
  QWidget* host = panel->window();
  host->showNormal();
  host->raise();
  host->activateWindow();
}

void PickIntoRegion(EditorContext& context, QWidget* panel, RegionBlock& region, bool window_mode) {
  MinimiseEditor(context, panel, 600);
  region.show(PickRegion(context, window_mode ? RegionPicker::Mode::Window : RegionPicker::Mode::Screen));
  RestoreEditor(panel);
}

}  // namespace quillon::ui::find
