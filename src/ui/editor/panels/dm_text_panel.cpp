#include "ui/editor/panels/dm_text_panel.h"

#include <filesystem>

#include "core/project/dialogs.h"
#include "core/project/workspace.h"
#include "core/rows/params.h"
#include "core/text/file_io.h"
#include "runner/script_engine.h"
#include "ui/editor/found_frame.h"
#include "ui/editor/panels/panel_controls.h"

namespace quillon::ui {

using namespace panel;

namespace {
// The test's library slot, emptied again after every test.
constexpr int32_t kTestSlot = 9;
}  // namespace

DmTextPanel::DmTextPanel(EditorContext& context, QWidget* parent) : EditorPanel(context, parent) {
  // The region without the choice of the whole screen: four zeros are the
  // whole screen in the test, and nothing at all in a row.
  region_ = std::make_unique<find::RegionBlock>(this, QPoint(4, 2), "通用设置", "", "");
  region_->whole->hide();
  region_->region->hide();
  region_->region->setChecked(true);
  for (QLineEdit* box : {region_->left, region_->top, region_->right, region_->bottom}) box->setText("0");
  connect(region_->pick, &QPushButton::clicked, this, [this] { find::PickIntoRegion(context_, this, *region_, false); });
  // One line up to "选区域": the labels as wide as their texts, the
  // similarity box as wide as "100", the colour box what is left.
  QLabel* colour_label = Label(region_->group, "色彩描述:", {6, 18, 56, 20});
  QLabel* similarity_label = Label(region_->group, "相识度:", {170, 18, 38, 20});
  similarity_ = Edit(region_->group, "编辑框_相识度", {206, 16, 28, 22}, "100");
  auto text_width = [](QLabel* label) { return label->fontMetrics().horizontalAdvance(label->text()) + 1; };
  int similarity_width = similarity_->fontMetrics().horizontalAdvance(QStringLiteral("1000")) + 8;
  int end = region_->pick->geometry().left() - 6;
  int similarity_x = end - similarity_width;
  int similarity_label_x = similarity_x - 2 - text_width(similarity_label);
  colour_label->setGeometry(6, 18, text_width(colour_label), 20);
  int colour_x = colour_label->geometry().right() + 3;
  colour_ = Edit(region_->group, "编辑框_色彩", {colour_x, 16, similarity_label_x - 6 - colour_x, 22}, "000000-000000");
  similarity_label->setGeometry(similarity_label_x, 18, text_width(similarity_label), 20);
  similarity_->setGeometry(similarity_x, 16, similarity_width, 22);

  Label(this, "要寻找的字", {6, 72, 64, 20});
  target_ = Edit(this, "编辑框_目标", {72, 70, 236, 22});
  success_ = std::make_unique<find::SuccessBlock>(this, QPoint(6, 96));
  failure_ = std::make_unique<find::FailureBlock>(this, QPoint(6, 146));
  success_->choice->setCurrentIndex(-1);
  failure_->choice->setCurrentIndex(-1);
  Button(this, "找字", "找字", {34, 176, 90, 26}, [this] { addRow(); });
  Button(this, "测试找字", "测试找字", {130, 176, 90, 26}, [this] { test(); });
  ask_again_ = Check(this, "重设置", "重设置", {228, 178, 80, 22});

  ProjectSettings settings = context_.session.workspace().projectSettings();
  font_file_ = settings.fontLibraryFile();
  font_colours_ = settings.fontLibraryColours();
}

void DmTextPanel::addRow() {
  SearchRange region = region_->boxes();
  TextQuery query{ParseInt(Text(similarity_)), Text(colour_), region};
  EditorPanel::addRow({"", "找字", Text(target_), TextQueryText(query), FindActionText(success_->text()),
                       FindActionText(failure_->text())});
  // The next text row gets a colour only when one is typed again.
  colour_->clear();
}

std::string DmTextPanel::libraryText() const {
  return "\r\n当前字库:" + font_file_ + "\r\n当前色彩描述:" + font_colours_;
}

bool DmTextPanel::askLibrary() {
  Dialogs& dialogs = context_.session.dialogs();
  ProjectSettings settings = context_.session.workspace().projectSettings();
  std::optional<std::string> file =
      dialogs.askLine("输入字库", "请将字库放于data文件夹内！\r\n输入字库名，例如 字库.txt", font_file_, false);
  if (!file) return false;
  font_file_ = *file;
  settings.setFontLibraryFile(font_file_);
  std::optional<std::string> colours =
      dialogs.askLine("色彩描述", "请输入色彩描述\r\n色彩描述为大漠工具制做字库时的色描述", font_colours_, false);
  if (!colours) return false;
  font_colours_ = *colours;
  settings.setFontLibraryColours(font_colours_);
  ask_again_->setChecked(false);
  return true;
}

void DmTextPanel::test() {
  Dialogs& dialogs = context_.session.dialogs();
  if ((ask_again_->isChecked() || font_file_.empty()) && !askLibrary()) return;
  std::string target = Text(target_);
  if (target.empty()) {
    dialogs.message("", "没有输入要查找的字");
    return;
  }
  std::filesystem::path file = font_file_;
  if (!IsRegularFile(file)) file = context_.session.workspace().dataFolder() / font_file_;
  if (!IsRegularFile(file)) {
    dialogs.message("", "该字库不存在" + libraryText());
    return;
  }
  plugins::DmComponent& dm = context_.session.engine().dm();
  if (!dm.SetDict(kTestSlot, file.string())) {
    dialogs.message("", "加载字库失败" + libraryText());
    return;
  }
  dm.UseDict(kTestSlot);
  SearchRange box = region_->boxes();
  platform::Rect region{box.left, box.top, box.right, box.bottom};
  if (region == platform::Rect{}) {
    platform::Size screen = context_.session.desktop().screenSize();
    region = {0, 0, screen.width, screen.height};
  }
  vision::SearchResult found = dm.FindStr(region, target, font_colours_, ParseInt(Text(similarity_)) / 100.0);
  if (!found.found()) {
    dialogs.message("", "没找到" + libraryText());
  } else {
    ShowFoundFrame(QRect(found.x, found.y, 1, 1));
    std::string text = "找字成功 坐标:" + std::to_string(found.x) + "," + std::to_string(found.y) + "\r\n鼠标是否移动过去";
    if (dialogs.askYesNo("测试找图", text)) context_.session.engine().input().MoveCursor(platform::kNoWindow, found.x, found.y);
  }
  dm.ClearDict(kTestSlot);
}

}  // namespace quillon::ui
