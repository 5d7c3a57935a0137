#include "ui/editor/panels/char_recog_panel.h"

#include <QElapsedTimer>

#include "core/project/dialogs.h"
#include "core/project/workspace.h"
#include "core/rows/params.h"
#include "core/rows/row_texts.h"
#include "plugins/components.h"
#include "runner/script_engine.h"
#include "ui/editor/panels/panel_controls.h"
#include "ui/editor/panels/remembered_password.h"
#include "vision/capture.h"
#include "vision/crop.h"

namespace quillon::ui {

using namespace panel;

CharRecogPanel::CharRecogPanel(EditorContext& context, QWidget* parent) : EditorPanel(context, parent) {
  Label(this, "字库名:", {4, 6, 48, 20});
  file_ = Edit(this, "编辑框_库文件名", {52, 4, 100, 22});
  Label(this, "密码:", {160, 6, 34, 20});
  password_ = Edit(this, "编辑框_密码", {194, 4, 116, 22});
  Label(this, "变量:", {4, 32, 48, 20});
  library_variable_ = Edit(this, "编辑框_库ID", {52, 30, 100, 22});
  Button(this, "载入字库", "载入字库", {230, 29, 80, 24}, [this] { addLoad(); });
  QLabel* note = Label(this, "用于接收载入后的识别库的ID", {52, 53, 200, 16});
  note->setForegroundRole(QPalette::PlaceholderText);

  Label(this, "识别库ID所在变量:", {4, 78, 112, 20});
  number_variable_ = Edit(this, "编辑框_识别库ID", {116, 76, 84, 22});
  Label(this, "识别接收结果变量:", {4, 104, 112, 20});
  result_variable_ = Edit(this, "编辑框_结果变量", {116, 102, 84, 22});
  Button(this, "次时代识别", "次时代识别", {206, 75, 104, 24}, [this] { addRecognise(); });
  Button(this, "测试", "测试", {206, 101, 56, 24}, [this] { test(); });
  reset_ = Check(this, "重置", "重置", {266, 102, 48, 22});

  // The rectangle only: no choice between the whole screen and a region
  // here, "0,0,0,0" is the whole screen.
  region_ = std::make_unique<find::RegionBlock>(this, QPoint(4, 130), "矩形范围---[区域找色]", "", "");
  region_->whole->hide();
  region_->region->hide();
  for (QLineEdit* box : {region_->left, region_->top, region_->right, region_->bottom}) box->setText("0");
  connect(region_->pick, &QPushButton::clicked, this,
          [this] { find::PickIntoRegion(context_, this, *region_, false); });
}

void CharRecogPanel::addLoad() {
  EditorPanel::addRow({"", "次时代载入", Text(file_), Text(password_), Text(library_variable_)});
}

void CharRecogPanel::addRecognise() {
  EditorPanel::addRow(
      {"", "次时代识别", Text(number_variable_), Text(result_variable_), SearchRangeText(region_->boxes())});
}

std::optional<std::pair<std::string, std::string>> CharRecogPanel::testLibrary() {
  ProjectSettings settings = context_.session.workspace().projectSettings();
  std::string project = context_.session.workspace().currentPath();
  std::string file = settings.recognitionLibraryFile();
  // A password an older version left in the settings file serves until one
  // is remembered the safe way.
  std::string password = RememberedPassword::Read(project);
  if (password.empty()) password = settings.recognitionLibraryPassword();
  if (!reset_->isChecked() && !file.empty()) return std::make_pair(file, password);

  std::optional<std::string> asked =
      context_.session.dialogs().askLine("输入字库", "请将字库放于data文件夹内！\r\n输入字库名，例如 字库.cds", file, false);
  if (!asked) return std::nullopt;
  file = *asked;
  settings.setRecognitionLibraryFile(file);
  asked = context_.session.dialogs().askLine("密码", "请输入密码\r\n密码为当前载入字库的密码", password, true);
  if (!asked) return std::nullopt;
  password = *asked;
  RememberedPassword::Write(project, password);
  settings.clearRecognitionLibraryPassword();
  reset_->setChecked(false);
  return std::make_pair(file, password);
}

void CharRecogPanel::test() {
  std::optional<std::pair<std::string, std::string>> library = testLibrary();
  if (!library) return;
  // The time the test itself takes, without the time spent in the dialogs.
  QElapsedTimer clock;
  clock.start();
  plugins::Recognizer& recognizer = context_.session.engine().recognizer();
  int32_t number =
      recognizer.LoadCdsFromFile((context_.session.workspace().dataFolder() / library->first).string(), library->second);

  platform::Desktop& desktop = context_.session.desktop();
  vision::BmpImage screen = vision::CaptureScreen(desktop);
  if (screen.empty()) {
    platform::Size size = desktop.screenSize();
    screen = vision::ScreenCaptureFallback(desktop, size.width, size.height, 0);
  }
  std::string region = Text(region_->left) + "," + Text(region_->top) + "," + Text(region_->right) + "," +
                       Text(region_->bottom);
  std::optional<SearchRange> range = ParseSearchRange(region);
  std::optional<std::string> text;
  if (range) {
    // Empty boxes read as 0, as in the row this panel adds: all four 0
    // are the whole screen.
    if (range->left != 0 || range->top != 0 || range->right != 0 || range->bottom != 0) {
      screen = vision::CropImage(screen, range->left, range->top, range->right - range->left,
                                 range->bottom - range->top);
    }
    text = recognizer.GetVcodeFromBuffer(number, screen);
  }
  // Releasing all would take a running script's libraries as well; the
  // next run start releases this one then.
  if (!context_.session.engine().runner().running()) recognizer.FreeAllCdsFile();
  if (!range) {
    context_.session.dialogs().message("", "范围错误");
    return;
  }
  std::string elapsed = std::to_string(clock.elapsed());
  context_.session.dialogs().message("次时代识别", std::string(text ? "识别成功耗时" : "识别失败耗时") + elapsed + "毫秒\r\n" +
                                           text.value_or(std::string(32, ' ')));
}

}  // namespace quillon::ui
