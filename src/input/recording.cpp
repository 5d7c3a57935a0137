#include "input/recording.h"

#include <cstdlib>

#include "core/rows/row_texts.h"
#include "input/key_tables.h"
#include "input/send_keys.h"

namespace quillon::input {
namespace {

using platform::Point;
using platform::TappedInput;

constexpr uint32_t kRest = 500;          // ms the pointer stays for a move to be kept
constexpr uint32_t kDoubleClick = 400;   // ms between the clicks of a double click
constexpr int32_t kNear = 4;             // pixels a click may wander
constexpr uint32_t kShortestWait = 100;  // ms; shorter pauses are left out

bool Near(Point a, Point b) { return std::abs(a.x - b.x) <= kNear && std::abs(a.y - b.y) <= kNear; }

const char* ButtonName(int32_t button) { return button == 1 ? "左键" : button == 2 ? "中键" : "右键"; }


}  // namespace

std::string SendKeysLiteral(std::string_view characters) {
  // "+", "^", "%" and "~" are typed as themselves by "字符输入" already.
  return BraceCharacters(characters, "(){}");
}

RecordingTranscriber::RecordingTranscriber(RecordingOptions options, RowSink sink, PictureTaker pictures)
    : options_(std::move(options)), sink_(std::move(sink)), pictures_(std::move(pictures)) {}

void RecordingTranscriber::take(const TappedInput& input) {
  using Kind = TappedInput::Kind;
  switch (input.kind) {
    case Kind::Motion:
      if (click_ && !Near(input.at, click_->press.at)) flushClick();
      restingPointer(input.time, std::nullopt);
      pointer_ = {input.at, input.time};
      break;
    case Kind::ButtonDown: {
      if (input.button < 1 || input.button > 3) break;  // the wheel
      restingPointer(input.time, input.at);
      pointer_ = {input.at, input.time};
      flushText();
      if (click_ && click_->button == input.button && input.time - click_->up_time <= kDoubleClick &&
          Near(input.at, click_->press.at)) {
        Click first = *click_;
        click_.reset();
        mouseAction(first.button, "双击", first.press);
        last_time_ = input.time;
        second_release_.insert(input.button);
        break;
      }
      flushClick();
      Press press{input.at, input.time, std::nullopt};
      if (pictures_) {
        Point at = options_.background ? Point{input.at.x - options_.origin.x, input.at.y - options_.origin.y} : input.at;
        press.picture = pictures_(at);
      }
      pressed_[input.button] = std::move(press);
      break;
    }
    case Kind::ButtonUp: {
      pointer_ = {input.at, input.time};
      if (second_release_.erase(input.button)) {
        last_time_ = input.time;
        break;
      }
      auto it = pressed_.find(input.button);
      if (it == pressed_.end()) break;  // pressed before the recording began
      Press press = std::move(it->second);
      pressed_.erase(it);
      if (Near(input.at, press.at)) {
        click_ = Click{input.button, std::move(press), input.time};
      } else {
        mouseAction(input.button, "按下", press);
        Press release{input.at, input.time, std::nullopt};
        mouseAction(input.button, "放开", release);
      }
      break;
    }
    case Kind::KeyDown:
      restingPointer(input.time, std::nullopt);
      key(input);
      break;
    case Kind::KeyUp: break;
  }
}

void RecordingTranscriber::finish() {
  flushClick();
  flushText();
  if (pointer_ && pressed_.empty()) restingPointer(pointer_->second + kRest, std::nullopt);
}

void RecordingTranscriber::restingPointer(uint32_t now, std::optional<Point> next) {
  if (!pointer_ || options_.background || !pressed_.empty()) return;
  auto [at, since] = *pointer_;
  if (now - since < kRest || (next && Near(*next, at))) return;
  // A click held back for a double click moves the pointer here itself.
  flushClick();
  if (moved_to_ && Near(*moved_to_, at)) return;
  flushText();
  wait(since);
  put({"", "鼠标移动", std::to_string(at.x), std::to_string(at.y)});
  moved_to_ = at;
}

void RecordingTranscriber::flushClick() {
  if (!click_) return;
  Click click = std::move(*click_);
  click_.reset();
  mouseAction(click.button, "单击", click.press);
  last_time_ = click.up_time;
}

void RecordingTranscriber::flushText() {
  if (text_.empty()) return;
  wait(text_start_);
  // "字符输入" types the text of the variable its row names. The one text
  // that "变量赋值" reads as the clipboard is given with its first
  // character in braces, which types it as itself.
  if (text_ == "#取剪辑版") text_ = "{#}取剪辑版";
  std::string name = freshName();
  put({"", "变量赋值", name, text_});
  put({"", "字符输入", name});
  text_.clear();
  last_time_ = text_end_;
}

std::string RecordingTranscriber::freshName() {
  for (;;) {
    std::string name = "录制文本" + std::to_string(++texts_);
    if (options_.taken_names.insert(name).second) return name;
  }
}

void RecordingTranscriber::wait(uint32_t time) {
  if (!started_) {
    started_ = true;
    last_time_ = time;
    return;
  }
  uint32_t gap = time - last_time_;
  last_time_ = time;
  if (gap > 0x7FFFFFFF || options_.pauses == RecordedPauses::None) return;
  if (options_.pauses == RecordedPauses::Capped && gap > static_cast<uint32_t>(options_.pause_cap)) {
    gap = static_cast<uint32_t>(std::max(options_.pause_cap, 0));
  }
  if (gap >= kShortestWait) put({"", "等待", std::to_string(gap), "毫秒"});
}

void RecordingTranscriber::mouseAction(int32_t button, const char* action, const Press& press) {
  wait(press.time);
  Point at = press.at;
  if (options_.background) at = {at.x - options_.origin.x, at.y - options_.origin.y};
  const char* background = options_.background ? kTrue : "";
  if (press.picture) {
    PictureQuery query{"B", options_.similarity, SearchRange::Whole()};
    FindAction click = FindAction::Mouse(ButtonName(button), action, press.picture->dx, press.picture->dy);
    put({"", "找图", press.picture->name, PictureQueryText(query), FindActionText(click), "", background});
    // The pointer is left where the picture is found, which is here as
    // long as nothing moves.
    moved_to_ = press.at;
    return;
  }
  if (options_.background) {
    put({"", "鼠标动作", std::to_string(at.x), std::to_string(at.y), ButtonName(button), action, kTrue});
    return;
  }
  if (moved_to_ != at) put({"", "鼠标移动", std::to_string(at.x), std::to_string(at.y)});
  moved_to_ = at;
  put({"", "鼠标动作", "", "", ButtonName(button), action});
}

void RecordingTranscriber::key(const TappedInput& input) {
  if (options_.ignored_keys.count(input.vk) || platform::IsModifierKey(input.vk)) return;
  bool shortcut = (input.modifiers & (TappedInput::kControl | TappedInput::kAlt)) != 0;
  if (!input.text.empty() && !shortcut) {
    flushClick();
    if (text_.empty()) text_start_ = input.time;
    text_ += SendKeysLiteral(input.text);
    text_end_ = input.time;
    return;
  }
  if (input.vk == 0) return;
  flushClick();
  flushText();
  wait(input.time);
  const char* modifier = (input.modifiers & TappedInput::kControl) ? "Ctrl"
                         : (input.modifiers & TappedInput::kAlt)   ? "Alt"
                         : (input.modifiers & TappedInput::kShift) ? "Shift"
                                                                   : "无";
  put({"", "键盘", KeyCodeToName(input.vk), modifier, "单击", "", options_.background ? kTrue : ""});
}

}  // namespace quillon::input
