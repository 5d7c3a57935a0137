#include "ui/editor/panels/picture_panel.h"

#include <QElapsedTimer>

#include <filesystem>

#include "core/project/dialogs.h"
#include "core/rows/params.h"
#include "core/text/file_io.h"
#include "input/input_ops.h"
#include "runner/script_engine.h"
#include "ui/editor/found_frame.h"
#include "ui/editor/panels/panel_controls.h"
#include "vision/anchor_search.h"
#include "vision/capture.h"
#include "vision/crop.h"
#include "vision/palette_search.h"
#include "vision/template_search.h"
#include "vision/tolerance_search.h"

namespace quillon::ui {

using namespace panel;

PicturePanel::PicturePanel(EditorContext& context, QWidget* parent) : EditorPanel(context, parent) {
  const char* names[] = {"模式A", "模式B", "模式C", "模式D"};
  for (int i = 0; i < 4; ++i) modes_[i] = Radio(this, names[i], names[i], {4 + 56 * i, 20, 56, 20});
  modes_[1]->setChecked(true);
  similarity_ = find::SimilarityBox(this, {272, 19, 38, 22});
  region_ = std::make_unique<find::RegionBlock>(this, QPoint(4, 42), "矩形范围---[区域找图]", "全屏幕", "区域");
  connect(region_->pick, &QPushButton::clicked, this,
          [this] { find::PickIntoRegion(context_, this, *region_, background()); });
  success_ = std::make_unique<find::SuccessBlock>(this, QPoint(6, 112));
  failure_ = std::make_unique<find::FailureBlock>(this, QPoint(6, 162));
  Button(this, "找图", "找图", {34, 192, 90, 26}, [this] { addRow(); });
  Button(this, "测试", "测试", {140, 192, 90, 26}, [this] { test(); });
  adjustTo({});
}

void PicturePanel::adjustTo(const QString&) {
  setCaption(QString::fromStdString(context_.selected_node_text));
  success_->offerMove(!background());
}

std::string PicturePanel::mode() const {
  for (int i = 0; i < 4; ++i) {
    if (modes_[i]->isChecked()) return std::string(1, static_cast<char>('A' + i));
  }
  return "B";
}

bool PicturePanel::pictureExists(const char* text) {
  const std::string& path = context_.pictures.current_path;
  if (!path.empty() && IsRegularFile(path)) return true;
  context_.session.dialogs().message("错误", std::string(text) + "\r\n" + path);
  return false;
}

void PicturePanel::addRow() {
  if (!pictureExists("文件不存在")) return;
  std::string name = std::filesystem::path(context_.pictures.current_path).filename().string();
  PictureQuery query{mode(), ParseInt(Text(similarity_)), region_->range()};
  EditorPanel::addRow({"", "找图", name, PictureQueryText(query), FindActionText(success_->text()),
                       FindActionText(failure_->text()), background() ? kTrue : ""});
}

void PicturePanel::test() {
  if (!pictureExists("图片文件不存在")) return;
  HideFoundFrame();
  find::MinimiseEditor(context_, this, 500);
  // The time said is the search's own (capture included), without the
  // wait for the editor.
  QElapsedTimer clock;
  clock.start();

  platform::Desktop& desktop = context_.session.desktop();
  platform::WindowHandle bound = context_.session.engine().runner().boundWindow();
  bool in_window = background();
  vision::BmpImage screen = in_window ? vision::CaptureWindow(desktop, bound) : vision::CaptureScreen(desktop);
  if (screen.empty()) {
    platform::Size size = desktop.screenSize();
    screen = vision::ScreenCaptureFallback(desktop, size.width, size.height, 0);
  }
  SearchRange box = region_->boxes();
  bool cropped = region_->regionChosen();
  if (cropped) screen = vision::CropImage(screen, box.left, box.top, box.right - box.left, box.bottom - box.top);
  int32_t similarity = ParseInt(Text(similarity_));
  // The test looks for the picture file the row will look for.
  std::string picture = ReadFileBytes(context_.pictures.current_path).bytes.value_or(std::string());
  PictureMode m = PictureModeOf(mode());
  vision::SearchResult found;
  if (m == PictureMode::RowStrips) {
    found = vision::RowStripSearch(screen, picture);
  } else if (m == PictureMode::Tolerance) {
    vision::ToleranceResult r = vision::TolerancePixelSearch(
        screen, picture, 0, 0, static_cast<uint32_t>(vision::ImageWidth(screen)),
        static_cast<uint32_t>(vision::ImageHeight(screen)), "111111", similarity, 0);
    if (r.code == 1) found = r.point;
  } else if (m == PictureMode::RandomAnchors) {
    found = vision::RandomAnchorSearch(screen, picture, similarity, true, similarity, true);
  } else if (std::optional<vision::TemporaryCaptureFile> file = vision::TemporaryCaptureFile::Write(screen)) {
    found = vision::TemplateMatchSearch(file->path().string(), context_.pictures.current_path, similarity / 100.0);
  }
  std::string elapsed = std::to_string(clock.elapsed());

  if (!found.found()) {
    context_.session.dialogs().message("测试找图", "找图失败 耗时" + elapsed + "毫秒");
  } else {
    // Where the pointer goes: the found point on the screen.
    platform::Point target{found.x, found.y};
    if (cropped) target = {target.x + box.left, target.y + box.top};
    if (in_window) {
      if (std::optional<platform::Rect> frame = desktop.windowRect(bound)) {
        target = {target.x + frame->left, target.y + frame->top};
      }
    }
    // Mode A gives the picture's middle (its bottom row less half its
    // height), the others its corner.
    int32_t w = vision::ImageWidth(picture), h = vision::ImageHeight(picture);
    QPoint corner = m == PictureMode::RowStrips ? QPoint(target.x - w / 2, target.y - (h - 1) + h / 2) : QPoint(target.x, target.y);
    ShowFoundFrame(QRect(corner, QSize(std::max(w, 1), std::max(h, 1))));
    std::string text = "找图成功 耗时" + elapsed + "毫秒\r\n坐标:" + std::to_string(found.x) + "," +
                       std::to_string(found.y) + "\r\n鼠标是否移动过去";
    if (context_.session.dialogs().askYesNo("测试找图", text)) {
      context_.session.engine().input().MoveCursor(platform::kNoWindow, target.x, target.y);
    }
  }
  find::RestoreEditor(this);
}

}  // namespace quillon::ui
