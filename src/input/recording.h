#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/rows/script_row.h"
#include "platform/desktop.h"

namespace quillon::input {

// How a recording turns the pauses between actions into "等待" rows.
enum class RecordedPauses { Real, Capped, None };

struct RecordingOptions {
  RecordedPauses pauses = RecordedPauses::Real;
  int32_t pause_cap = 1000;  // milliseconds, for Capped
  // Background rows for the bound window, with points counted from its
  // outer corner, which stands at `origin` on the screen.
  bool background = false;
  platform::Point origin;
  // Keys never recorded: the hotkeys that start and end things.
  std::set<int32_t> ignored_keys;
  // The similarity of the "找图" rows of clicks with a picture.
  int32_t similarity = 90;
  // Variable names the script uses already: the recorded texts are held in
  // variables of other names.
  std::set<std::string, std::less<>> taken_names;
};

// A picture cut around a click and saved: its file name in the data
// folder, and where the click fell counted from its top-left corner.
struct ClickPicture {
  std::string name;
  int32_t dx = 0, dy = 0;
};

// Turns what the user does into script rows, as it happens:
// - the pointer's way is left out; a "鼠标移动" goes where it rested (half a
//   second or more) and where a button acts, followed by its "鼠标动作";
// - a press and a release in one place are a click, two clicks of one
//   button within 400 ms in one place a double click; a press and a release
//   apart are a drag ("按下" there, "放开" here);
// - printable characters typed without Ctrl or Alt make, per run, a
//   "变量赋值" of the text to a variable of its own ("录制文本1", ...) and
//   the "字符输入" row that types it; any other key (Enter, F2, Ctrl+C, Shift+Tab ...) a "键盘" row
//   with the modifier held (Ctrl before Alt before Shift); modifiers alone
//   and the wheel make nothing;
// - the time between two actions becomes an "等待" row (100 ms or more),
//   as it was, capped, or not at all.
// With a picture taker, each press cuts a picture around its point and
// the click becomes a "找图" row (mode B) that clicks where the picture is
// found, so the script still finds its target when the window moves.
class RecordingTranscriber {
 public:
  using RowSink = std::function<void(ScriptRow row)>;
  // Called at each press with its point (window points on background
  // recordings); nothing when no picture could be made.
  using PictureTaker = std::function<std::optional<ClickPicture>(platform::Point at)>;

  RecordingTranscriber(RecordingOptions options, RowSink sink, PictureTaker pictures = {});

  void take(const platform::TappedInput& input);
  // Background recordings: where the bound window's outer corner stands
  // now (it may have moved since the recording began).
  void setOrigin(platform::Point origin) { options_.origin = origin; }
  // Writes what is still held back: a click that a second one could have
  // made a double click, a typed text, a resting pointer.
  void finish();

 private:
  struct Press {
    platform::Point at;
    uint32_t time = 0;
    std::optional<ClickPicture> picture;
  };
  struct Click {
    int32_t button = 0;
    Press press;
    uint32_t up_time = 0;
  };

  // Writes a move to where the pointer rested, unless the next action
  // (at `next`) happens there anyway.
  void restingPointer(uint32_t now, std::optional<platform::Point> next);
  void flushClick();
  void flushText();
  void wait(uint32_t time);
  void mouseAction(int32_t button, const char* action, const Press& press);
  void key(const platform::TappedInput& input);
  void put(ScriptRow row) { sink_(std::move(row)); }
  // A variable name that neither the script nor this recording uses.
  std::string freshName();

  RecordingOptions options_;
  RowSink sink_;
  PictureTaker pictures_;
  bool started_ = false;
  uint32_t last_time_ = 0;
  std::optional<platform::Point> moved_to_;  // where the last row left the pointer
  std::optional<std::pair<platform::Point, uint32_t>> pointer_;  // the last motion
  std::map<int32_t, Press> pressed_;
  std::set<int32_t> second_release_;  // buttons whose next release ends a double click
  std::optional<Click> click_;
  std::string text_;
  uint32_t text_start_ = 0, text_end_ = 0;
  int texts_ = 0;
};

// Typed characters as a "字符输入" row holds them: the ones that mean
// something there (braces and parentheses) in braces.
std::string SendKeysLiteral(std::string_view characters);

}  // namespace quillon::input
