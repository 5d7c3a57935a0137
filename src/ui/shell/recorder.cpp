#include "ui/shell/recorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QImage>
#include <QSpinBox>

#include "core/rows/params.h"
#include "core/text/file_io.h"
#include "runner/script_check.h"
#include "ui/editor/pictures.h"
#include "vision/crop.h"

namespace quillon::ui {
namespace {

using Clock = std::chrono::steady_clock;

// The captures are kept this long: a press reaches us within milliseconds.
constexpr size_t kFramesKept = 4;
constexpr auto kFrameEvery = std::chrono::milliseconds(100);
// A capture must be this much older than the press, so that nothing the
// press itself changed on the screen is in the picture.
constexpr auto kBeforePress = std::chrono::milliseconds(10);

// One colour all over: found anywhere, so no use to find the place again.
bool Plain(std::string_view picture) {
  QImage image = ToImage(picture);
  if (image.isNull()) return true;
  QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != first) return false;
    }
  }
  return true;
}

}  // namespace

Recorder::Recorder(platform::Desktop& desktop, std::function<void(ScriptRow)> add_row, OwnInput own, QObject* parent)
    : QObject(parent), desktop_(desktop), add_row_(std::move(add_row)), own_(std::move(own)) {}

Recorder::~Recorder() {
  tap_.reset();
  {
    std::lock_guard lock(frames_mutex_);
    filming_ = false;
  }
  frames_changed_.notify_all();
  if (camera_.joinable()) camera_.join();
}

bool Recorder::start(Settings settings) {
  if (recording()) return true;
  settings_ = std::move(settings);
  rows_made_ = 0;
  own_buttons_.clear();
  input::RecordingTranscriber::PictureTaker pictures;
  if (settings_.pictures) pictures = [this](platform::Point at) { return cutPicture(at); };
  transcriber_ = std::make_unique<input::RecordingTranscriber>(
      settings_.options,
      [this](ScriptRow row) {
        ++rows_made_;
        add_row_(std::move(row));
      },
      std::move(pictures));
  if (settings_.pictures) {
    {
      std::lock_guard lock(frames_mutex_);
      frames_.clear();
      filming_ = true;
    }
    camera_ = std::thread([this] { film(); });
  }
  // The tap's thread stamps each event as it arrives and hands it to this
  // object's thread.
  tap_ = desktop_.tapInput([this](const platform::TappedInput& input) {
    Clock::time_point seen = Clock::now();
    inbox_.post([this, input, seen] { take(input, seen); });
  });
  if (!tap_) {
    {
      std::lock_guard lock(frames_mutex_);
      filming_ = false;
    }
    frames_changed_.notify_all();
    if (camera_.joinable()) camera_.join();
    transcriber_.reset();
    return false;
  }
  return true;
}

void Recorder::stop() {
  if (!recording()) return;
  tap_.reset();
  {
    std::lock_guard lock(frames_mutex_);
    filming_ = false;
  }
  frames_changed_.notify_all();
  if (camera_.joinable()) camera_.join();
  // Events the tap handed on before it ended still wait in the queue: take
  // them first, so the last action is not lost.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  transcriber_->finish();
  transcriber_.reset();
}

void Recorder::take(const platform::TappedInput& input, Clock::time_point seen) {
  if (!transcriber_) return;  // arrived after the end
  using Kind = platform::TappedInput::Kind;
  if (input.kind == Kind::ButtonDown) {
    if (own_ && own_(input.at)) {
      own_buttons_.insert(input.button);
      return;
    }
    if (settings_.options.background) {
      // The window may have moved since the last press.
      if (std::optional<platform::Rect> frame = desktop_.windowRect(settings_.bound)) {
        transcriber_->setOrigin({frame->left, frame->top});
      }
    }
    pressed_seen_ = seen;
  }
  if (input.kind == Kind::ButtonUp && own_buttons_.erase(input.button)) return;
  if (input.kind == Kind::KeyDown && own_ && own_(std::nullopt)) return;
  transcriber_->take(input);
}

std::optional<input::ClickPicture> Recorder::cutPicture(platform::Point at) {
  platform::BmpImage image;
  {
    std::lock_guard lock(frames_mutex_);
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
      if (it->taken + kBeforePress <= pressed_seen_ || std::next(it) == frames_.rend()) {
        image = it->image;
        break;
      }
    }
  }
  if (image.empty()) return std::nullopt;
  int32_t width = vision::ImageWidth(image), height = vision::ImageHeight(image);
  int32_t size = kPictureSize;
  if (at.x < 0 || at.y < 0 || at.x >= width || at.y >= height || width < size || height < size) return std::nullopt;
  int32_t left = std::clamp(at.x - size / 2, 0, width - size);
  int32_t top = std::clamp(at.y - size / 2, 0, height - size);
  platform::BmpImage picture = vision::CropImage(image, left, top, size, size);
  if (picture.empty() || Plain(picture)) return std::nullopt;
  std::string name = PictureName(picture) + ".bmp";
  std::filesystem::path path = settings_.data_folder / name;
  if (!IsRegularFile(path) && !WriteFileAtomically(path, picture)) return std::nullopt;
  return input::ClickPicture{name, at.x - left, at.y - top};
}

void Recorder::film() {
  std::unique_lock lock(frames_mutex_);
  while (filming_) {
    lock.unlock();
    Clock::time_point taken = Clock::now();
    platform::BmpImage image = settings_.options.background ? desktop_.captureWindow(settings_.bound)
                                                            : desktop_.captureScreen();
    lock.lock();
    if (!image.empty()) {
      frames_.push_back({taken, std::move(image)});
      if (frames_.size() > kFramesKept) frames_.pop_front();
    }
    frames_changed_.wait_until(lock, taken + kFrameEvery, [this] { return !filming_; });
  }
}

std::optional<Recorder::Settings> RecordingSettings(Session& session, std::set<int32_t> hotkeys) {
  ProjectWorkspace& workspace = session.workspace();
  RecordingChoices choices = ReadRecordingChoices(workspace.globalSettings());
  Recorder::Settings settings;
  settings.options.pauses = choices.pauses;
  settings.options.pause_cap = choices.pause_cap;
  settings.options.similarity = choices.similarity;
  settings.pictures = choices.pictures;
  settings.data_folder = workspace.dataFolder();
  settings.options.taken_names = ScriptVariables(session.rows().packed());
  hotkeys.erase(0);
  settings.options.ignored_keys = std::move(hotkeys);
  if (workspace.background()) {
    settings.bound = session.runner().boundWindow();
    std::optional<platform::Rect> frame = session.desktop().windowRect(settings.bound);
    if (settings.bound == platform::kNoWindow || !frame) {
      session.dialogs().message("错误", "后台录制要先绑定窗口");
      return std::nullopt;
    }
    settings.options.background = true;
    settings.options.origin = {frame->left, frame->top};
  }
  return settings;
}

RecordingChoices ReadRecordingChoices(const GlobalSettings& settings) {
  RecordingChoices choices;
  std::string pauses = settings.recording("停顿", "真实");
  choices.pauses = pauses == "上限" ? input::RecordedPauses::Capped
                   : pauses == "无" ? input::RecordedPauses::None
                                    : input::RecordedPauses::Real;
  choices.pause_cap = std::max(0, ParseInt(settings.recording("停顿上限", "1000")));
  choices.pictures = settings.recording("图片", kFalse) == kTrue;
  choices.similarity = std::clamp(ParseInt(settings.recording("相似度", "90")), 1, 100);
  return choices;
}

bool WriteRecordingChoices(const GlobalSettings& settings, const RecordingChoices& choices) {
  const char* pauses = choices.pauses == input::RecordedPauses::Capped ? "上限"
                       : choices.pauses == input::RecordedPauses::None ? "无"
                                                                       : "真实";
  bool written = settings.setRecording("停顿", pauses);
  written = settings.setRecording("停顿上限", std::to_string(choices.pause_cap)) && written;
  written = settings.setRecording("图片", choices.pictures ? kTrue : kFalse) && written;
  return settings.setRecording("相似度", std::to_string(choices.similarity)) && written;
}

std::optional<RecordingChoices> AskRecordingChoices(QWidget* parent, const RecordingChoices& current) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("录制设置"));
  dialog.setWindowTitle(QStringLiteral("录制设置"));
  auto* form = new QFormLayout(&dialog);
  auto* pauses = new QComboBox(&dialog);
  pauses->setObjectName(QStringLiteral("停顿"));
  pauses->addItems({QStringLiteral("按真实停顿等待"), QStringLiteral("停顿不超过上限"), QStringLiteral("不等待")});
  pauses->setCurrentIndex(static_cast<int>(current.pauses));
  form->addRow(QStringLiteral("停顿"), pauses);
  auto* cap = new QSpinBox(&dialog);
  cap->setObjectName(QStringLiteral("停顿上限"));
  cap->setRange(0, 3600000);
  cap->setSuffix(QStringLiteral(" 毫秒"));
  cap->setValue(current.pause_cap);
  form->addRow(QStringLiteral("停顿上限"), cap);
  auto* pictures = new QCheckBox(QStringLiteral("点击处截图，用找图点击（窗口移动后仍能点中）"), &dialog);
  pictures->setObjectName(QStringLiteral("图片"));
  pictures->setChecked(current.pictures);
  form->addRow(pictures);
  auto* similarity = new QSpinBox(&dialog);
  similarity->setObjectName(QStringLiteral("相似度"));
  similarity->setRange(1, 100);
  similarity->setValue(current.similarity);
  form->addRow(QStringLiteral("找图相似度"), similarity);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  RecordingChoices choices;
  choices.pauses = static_cast<input::RecordedPauses>(pauses->currentIndex());
  choices.pause_cap = cap->value();
  choices.pictures = pictures->isChecked();
  choices.similarity = similarity->value();
  return choices;
}

}  // namespace quillon::ui
