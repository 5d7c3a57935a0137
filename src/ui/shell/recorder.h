#pragma once

#include <QObject>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/project/settings.h"
#include "core/rows/script_row.h"
#include "input/recording.h"
#include "platform/desktop.h"
#include "runner/session.h"
#include "control/inbox.h"

namespace quillon::ui {

// A recording: watches the user's input (nothing is grabbed, the programs
// work as usual) and hands the rows it makes of it to `add_row` on the
// user-interface thread, as they come.
//
// With pictures, a thread keeps the last few captures of the screen (of
// the bound window on background recordings, every 100 ms), so that each
// press can cut the 40 x 40 pixels around its point from a capture taken
// just before it, as the user saw them.
class Recorder : public QObject {
  Q_OBJECT

 public:
  struct Settings {
    input::RecordingOptions options;
    bool pictures = false;
    std::filesystem::path data_folder;          // where the pictures go
    platform::WindowHandle bound = platform::kNoWindow;  // background recordings
  };
  // Tells whether a press at a point of the screen, or a key, is meant for
  // the program's own windows (not recorded).
  using OwnInput = std::function<bool(std::optional<platform::Point> press)>;

  Recorder(platform::Desktop& desktop, std::function<void(ScriptRow)> add_row, OwnInput own, QObject* parent = nullptr);
  ~Recorder() override;

  // False when the desktop cannot watch the input.
  bool start(Settings settings);
  // Writes what is held back and ends; nothing when not recording.
  void stop();
  bool recording() const { return tap_ != nullptr; }
  int rowsMade() const { return rows_made_; }

  static constexpr int kPictureSize = 40;

 private:
  struct Frame {
    std::chrono::steady_clock::time_point taken;
    platform::BmpImage image;
  };
  void take(const platform::TappedInput& input, std::chrono::steady_clock::time_point seen);
  std::optional<input::ClickPicture> cutPicture(platform::Point at);
  void film();

  platform::Desktop& desktop_;
  std::function<void(ScriptRow)> add_row_;
  OwnInput own_;
  Settings settings_;
  std::unique_ptr<input::RecordingTranscriber> transcriber_;
  control::Inbox inbox_;  // the tap's events, for this object's thread
  std::unique_ptr<platform::InputTap> tap_;
  std::set<int32_t> own_buttons_;  // presses on our windows, whose releases go too
  std::chrono::steady_clock::time_point pressed_seen_;
  int rows_made_ = 0;

  std::mutex frames_mutex_;
  std::condition_variable frames_changed_;
  std::deque<Frame> frames_;  // oldest first; guarded by frames_mutex_
  bool filming_ = false;      // guarded by frames_mutex_
  std::thread camera_;
};

// The choices of recordings, kept in 脚本配置.ini.
struct RecordingChoices {
  input::RecordedPauses pauses = input::RecordedPauses::Real;
  int32_t pause_cap = 1000;
  bool pictures = false;
  int32_t similarity = 90;
};
// The settings of a recording that starts now, as the user chose them, for
// the session's project; nothing (and the reason said) when it cannot
// start. `hotkeys` are not recorded.
std::optional<Recorder::Settings> RecordingSettings(Session& session, std::set<int32_t> hotkeys);

RecordingChoices ReadRecordingChoices(const GlobalSettings& settings);
bool WriteRecordingChoices(const GlobalSettings& settings, const RecordingChoices& choices);
// "录制设置": the choices in a small dialog; nothing when cancelled.
std::optional<RecordingChoices> AskRecordingChoices(QWidget* parent, const RecordingChoices& current);

}  // namespace quillon::ui
