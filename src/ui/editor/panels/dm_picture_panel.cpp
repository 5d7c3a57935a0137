#include "ui/editor/panels/dm_picture_panel.h"

#include <QPlainTextEdit>

#include <filesystem>

#include "core/project/dialogs.h"
#include "core/rows/params.h"
#include "core/text/file_io.h"
#include "runner/script_engine.h"
#include "ui/editor/panels/dm_test_frame.h"
#include "ui/editor/panels/panel_controls.h"
#include "vision/bmp.h"

namespace quillon::ui {

using namespace panel;

DmPicturePanel::DmPicturePanel(EditorContext& context, QWidget* parent) : EditorPanel(context, parent) {
  auto* hint = Named(new QPlainTextEdit(QStringLiteral("位图必须是24位色格式,支持透明色,当图像上下左右4个顶点的颜色一样时,"
                                                       "则这个颜色将作为透明色处理.可用大漠工具对图片处理."),
                                        this),
                     "编辑框_提示", {4, 2, 224, 38});
  hint->setReadOnly(true);
  hint->setFocusPolicy(Qt::NoFocus);
  // All its lines show: without a frame, and in a smaller type where the
  // font in use would need more lines than the box has room for.
  hint->setFrameShape(QFrame::NoFrame);
  hint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  hint->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  hint->document()->setDocumentMargin(1);
  QFont font = hint->font();
  auto fits = [&] {
    QRect room(0, 0, hint->width() - 4, 1000);
    int lines = QFontMetrics(font).boundingRect(room, Qt::TextWordWrap, hint->toPlainText()).height();
    return lines + 4 <= hint->height();
  };
  while (!fits() && font.pointSizeF() > 6) font.setPointSizeF(font.pointSizeF() - 0.5);
  hint->setFont(font);
  similarity_ = find::SimilarityBox(this, {272, 19, 38, 22});
  region_ = std::make_unique<find::RegionBlock>(this, QPoint(4, 42), "矩形范围---[区域找图]", "全屏幕找图", "区域找图");
  connect(region_->pick, &QPushButton::clicked, this, [this] { find::PickIntoRegion(context_, this, *region_, false); });
  success_ = std::make_unique<find::SuccessBlock>(this, QPoint(6, 112));
  failure_ = std::make_unique<find::FailureBlock>(this, QPoint(6, 162));
  Button(this, "找图", "找图", {34, 192, 90, 26}, [this] { addRow(); });
  Button(this, "测试", "测试", {140, 192, 90, 26}, [this] { test(); });
}

bool DmPicturePanel::pictureExists(const char* text) {
  const std::string& path = context_.pictures.current_path;
  if (!path.empty() && IsRegularFile(path)) return true;
  context_.session.dialogs().message("错误", std::string(text) + "\r\n" + path);
  return false;
}

void DmPicturePanel::addRow() {
  if (!pictureExists("文件不存在")) return;
  std::string name = std::filesystem::path(context_.pictures.current_path).filename().string();
  PictureQuery query{"M", ParseInt(Text(similarity_)), region_->range()};
  EditorPanel::addRow({"", "找图", name, PictureQueryText(query), FindActionText(success_->text()),
                       FindActionText(failure_->text()), background() ? kTrue : ""});
}

void DmPicturePanel::test() {
  if (!pictureExists("图片文件不存在")) return;
  find::RunDmTest(context_, this, "找图", [this] {
    const std::string& path = context_.pictures.current_path;
    vision::SearchResult found = context_.session.engine().dm().FindPic(find::DmTestRegion(context_, *region_), path, "111111",
                                                              ParseInt(Text(similarity_)) / 100.0, 0);
    if (!found.found()) return find::DmTestResult{};
    vision::RgbImage picture = vision::DecodeBmp(ReadFileBytes(path).bytes.value_or(std::string()));
    return find::DmTestResult::Found({found.x, found.y}, QSize(picture.width, picture.height).expandedTo({1, 1}));
  });
}

}  // namespace quillon::ui
