#include "ui/editor/capture_group.h"

#include <QPushButton>

#include "core/project/dialogs.h"
#include "core/project/workspace.h"
#include "core/text/file_io.h"
#include "ui/editor/pictures.h"
#include "ui/editor/region_picker.h"
#include "ui/named.h"
#include "ui/shell/qt_dialogs.h"
#include "vision/crop.h"

namespace quillon::ui {

CaptureGroup::CaptureGroup(EditorContext& context, QWidget* parent)
    : QGroupBox(QStringLiteral("截取图片---[要寻找的图片]"), parent), context_(context) {
  Named(this, "截取图片---[要寻找的图片]");
  background_ = Named(new QCheckBox(QStringLiteral("后台"), this), "选择框1", {10, 22, 60, 20});
  picture_ = Named(new QLabel(this), "图片框1", {10, 46, 160, 104});
  picture_->setFrameShape(QFrame::Box);
  auto* capture = Named(new QPushButton(QStringLiteral("截图"), this), "按钮_截图", {180, 20, 70, 26});
  Named(new QLabel(QStringLiteral("图片名"), this), "图片名", {180, 56, 50, 22});
  name_ = Named(new QLineEdit(this), "编辑框_图片名", {230, 56, 97, 22});
  auto* save = Named(new QPushButton(QStringLiteral("保存"), this), "按钮_保存图片", {180, 90, 70, 26});
  auto* load = Named(new QPushButton(QStringLiteral("读入"), this), "按钮_读入图片", {257, 90, 70, 26});
  connect(capture, &QPushButton::clicked, this, &CaptureGroup::capture);
  connect(save, &QPushButton::clicked, this, &CaptureGroup::save);
  connect(load, &QPushButton::clicked, this, &CaptureGroup::load);
}

void CaptureGroup::capture() {
  // Out of the way first, so the frozen screen shows what lies under the
  // editor.
  host()->showMinimized();
  context_.session.desktop().pumpingWait(600);
  bool window = background_->isChecked() && context_.session.workspace().background();
  platform::Rect r = PickRegion(context_, window ? RegionPicker::Mode::Window : RegionPicker::Mode::Screen);
  if (r == platform::Rect{}) return;  // cancelled: the editor stays minimised
  context_.pictures.captured =
      vision::CropImage(context_.pictures.frozen, r.left, r.top, r.right - r.left, r.bottom - r.top);
  ShowPicture(picture_, context_.pictures.captured);
  name_->setText(QString::fromStdString(PictureName(context_.pictures.captured)));
  host()->showNormal();
}

void CaptureGroup::save() {
  std::string name = FromQString(name_->text());
  std::filesystem::path path = context_.session.workspace().dataFolder() / (name + ".bmp");
  if (IsRegularFile(path)) {
    context_.pictures.current_path = path.string();
    context_.session.dialogs().message("错误", "文件名:" + name + "\r\n该图片已存在！请换个名字保存");
    return;
  }
  // An empty file would make every later search of this picture fail
  // without a word.
  if (context_.pictures.captured.empty()) {
    context_.session.dialogs().message("错误", "还没有截取图片，请先截图再保存");
    return;
  }
  if (!WriteFileAtomically(path, context_.pictures.captured)) {
    context_.session.dialogs().message("错误", path.string() + "\r\n保存失败");
    return;
  }
  context_.pictures.current_path = path.string();
  ShowPicture(picture_, context_.pictures.captured);
}

void CaptureGroup::load() {
  std::string name = FromQString(name_->text());
  std::filesystem::path path = context_.session.workspace().dataFolder() / (name + ".bmp");
  context_.pictures.current_path = path.string();
  if (!IsRegularFile(path)) {
    context_.session.dialogs().message("错误", "文件名:" + name + "\r\n该图片不存在存在!");
    return;
  }
  FileBytes bytes = ReadFileBytes(path);
  ShowPicture(picture_, bytes.bytes.value_or(std::string()));
}

}  // namespace quillon::ui
