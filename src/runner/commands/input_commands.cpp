#include "runner/commands/input_commands.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

#include "core/project/dialogs.h"
#include "core/rows/params.h"
#include "core/rows/row_store.h"
#include "input/input_ops.h"
#include "input/key_tables.h"
#include "runner/commands/row_handlers.h"

namespace quillon {
namespace {

using platform::Point;

std::mt19937 ClockSeeded() {
  return std::mt19937(static_cast<std::mt19937::result_type>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

// A uniform integer from the inclusive range, in either order.
int64_t Uniform(std::mt19937& random, int64_t a, int64_t b) {
  return std::uniform_int_distribution<int64_t>(std::min(a, b), std::max(a, b))(random);
}

int32_t ToInt32(double value) {
  if (!(value > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (value >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);  // truncates toward zero
}

class InputHandlers : public RowHandlers {
 public:
  InputHandlers(ScriptRunner& runner, input::InputOps& ops) : RowHandlers(runner), ops_(ops) {}

  // The text a typing row types: the value of the variable named in parameter 1.
  std::string typedText(int32_t row) const { return variable(param(row, 1)); }

  int32_t moveTo(int32_t row) {
    if (!background(row)) ops_.MoveTo(mode(), number(row, 1), number(row, 2));
    return -1;
  }

  int32_t moveBy(int32_t row) {
    if (!background(row)) ops_.MoveBy(mode(), number(row, 1), number(row, 2));
    return -1;
  }

  int32_t moveRandomly(int32_t row) {
    if (background(row)) return -1;
    std::mt19937 random = ClockSeeded();
    auto offset = [&](int32_t limit) {
      bool positive = Uniform(random, 0, 1) == 1;
      int64_t r = Uniform(random, 0, limit);
      return static_cast<int32_t>(positive ? r : -r);
    };
    int32_t dx = offset(number(row, 1));
    int32_t dy = offset(number(row, 2));
    ops_.MoveBy(mode(), dx, dy);
    return -1;
  }

  int32_t mouseAction(int32_t row) {
    std::string button = param(row, 3);
    std::string action = param(row, 4);
    if (!background(row)) {
      ops_.MouseAction(mode(), button, action);
      return -1;
    }
    // Empty coordinates fall back to the cursor's screen position.
    std::string p1 = param(row, 1), p2 = param(row, 2);
    Point cursor = (p1.empty() || p2.empty()) ? ops_.desktop().cursorPos() : Point{};
    int32_t x = p1.empty() ? cursor.x : ParseInt(p1);
    int32_t y = p2.empty() ? cursor.y : ParseInt(p2);
    std::string what = button + action;
    if (what == "中键上滚" || what == "中键下滚") {
      using input::PostedButton, input::PostedKind;
      ops_.PostMouseAction(bound(), x, y, PostedButton::Middle, PostedKind::Press);
      ops_.PostMouseAction(bound(), x, y, what == "中键上滚" ? PostedButton::WheelUp : PostedButton::WheelDown,
                           PostedKind::Unnamed);
      ops_.PostMouseAction(bound(), x, y, PostedButton::Middle, PostedKind::Release);
    } else {
      ops_.PostMouseAction(bound(), x, y, input::ParsePostedButton(button), input::ParsePostedKind(action));
    }
    return -1;
  }

  int32_t key(int32_t row) {
    std::string name = param(row, 1);
    std::string modifier_name = param(row, 2);
    int32_t key = name == "Tab键" ? input::kVkTab : input::KeyNameToCode(name);
    int32_t modifier = modifier_name == "无" ? input::kNoModifier : input::KeyNameToCode(modifier_name + "键");
    if (background(row)) {
      ops_.PostKeyAction(bound(), key, param(row, 3), modifier);
    } else {
      ops_.KeyAction(mode(), key, param(row, 3), modifier);
    }
    return -1;
  }

  int32_t track(int32_t row) {
    if (background(row)) return -1;
    Point target{number(row, 1), number(row, 2)};
    int32_t delay = number(row, 3);
    if (delay <= 0) {
      ops_.MoveTo(mode(), target.x, target.y);
      return -1;
    }
    std::mt19937 random = ClockSeeded();
    for (Point p : TrackPoints(ops_.desktop().cursorPos(), target, random)) {
      runner_.PumpingWait(delay);
      ops_.MoveTo(mode(), p.x, p.y);
      if (runner_.stopRequested()) break;
    }
    return -1;
  }

  int32_t sendKeys(int32_t row) {
    ops_.SendKeysText(typedText(row), runner_.stopCheck());
    return -1;
  }

  int32_t typeStrokes(int32_t row) {
    ops_.TypeTextByStrokes(typedText(row), runner_.stopCheck());
    return -1;
  }

  // "DD字符输入", "天使字符输入", "大漠字符输入": only while their component
  // is the active one.
  int32_t componentTyping(int32_t row, input::InputMode needed) {
    if (mode() != needed) {
      runner_.traceNote("its input component is not the active one, nothing typed");
      return -1;
    }
    if (input::InputComponent* c = ops_.component(needed)) c->typeText(typedText(row));
    return -1;
  }

  int32_t enable(input::InputMode new_mode, const char* failure) {
    input::InputComponent* c = ops_.component(new_mode);
    if (c && (c->enabled() || c->enable())) {
      runner_.setInputMode(new_mode);
    } else {
      runner_.traceNote("refused", failure);
      runner_.dialogs().message("", failure);
    }
    return -1;
  }

  int32_t normal(int32_t) {
    runner_.setInputMode(input::InputMode::Normal);
    return -1;
  }

 private:
  input::InputOps& ops_;
};

}  // namespace

std::vector<Point> TrackPoints(Point from, Point to, std::mt19937& random) {
  double x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
  int64_t w = static_cast<int64_t>(std::sqrt((x0 - x1) * (x0 - x1) + (y0 - y1) * (y0 - y1)));
  int64_t n = Uniform(random, static_cast<int64_t>(1.1 * static_cast<double>(w)),
                      static_cast<int64_t>(1.2 * static_cast<double>(w)));

  // The sample indexes: a walk that speeds up over the first 60 % of the
  // points and slows down after, so the cursor accelerates and brakes.
  std::vector<int64_t> samples;
  const double t = 0.2;
  double v = 0;
  int64_t b = 0;
  while (b < n) {
    int64_t a = (static_cast<double>(b) - 0.6 * static_cast<double>(n) >= -0.0000001) ? -Uniform(random, 2, 4)
                                                                                     : Uniform(random, 1, 3);
    int64_t s = static_cast<int64_t>(v * t + static_cast<double>(a) * t * t * 0.5);
    if (s == 0) s = 1;
    if (s < 0) break;
    b += s;
    samples.push_back(b);
    v += static_cast<double>(a) * t;
  }

  double mid_x = (x0 + x1) / 2, mid_y = (y0 + y1) / 2;
  int64_t g = Uniform(random, static_cast<int64_t>(0.15 * static_cast<double>(n)),
                      static_cast<int64_t>(0.25 * static_cast<double>(n)));
  if (Uniform(random, 0, 1) == 0) g = -g;
  double cx = mid_x + static_cast<double>(g), cy = mid_y + static_cast<double>(g);

  std::vector<Point> points;
  for (int64_t i : samples) {
    if (i > n) break;
    double k = static_cast<double>(i) / static_cast<double>(n);
    Point p{ToInt32((1 - k) * (1 - k) * x0 + 2 * k * (1 - k) * cx + k * k * x1),
            ToInt32((1 - k) * (1 - k) * y0 + 2 * k * (1 - k) * cy + k * k * y1)};
    if (p.x != 0 && p.y != 0) points.push_back(p);
  }
  return points;
}

CommandGroup InputCommands(ScriptRunner& runner, input::InputOps& ops) {
  auto h = std::make_shared<InputHandlers>(runner, ops);
  auto bind = [h](int32_t (InputHandlers::*method)(int32_t)) { return Bind(h, method); };
  auto typing = [h](input::InputMode mode) -> CommandHandler {
    return [h, mode](int32_t row) { return h->componentTyping(row, mode); };
  };
  auto enabling = [h](input::InputMode mode, const char* failure) -> CommandHandler {
    return [h, mode, failure](int32_t) { return h->enable(mode, failure); };
  };
  using input::InputMode;
  return {
      {"鼠标移动", bind(&InputHandlers::moveTo)},
      {"相对移动", bind(&InputHandlers::moveBy)},
      {"相对随机", bind(&InputHandlers::moveRandomly)},
      {"鼠标动作", bind(&InputHandlers::mouseAction)},
      {"键盘", bind(&InputHandlers::key)},
      {"轨迹移动", bind(&InputHandlers::track)},
      {"字符输入", bind(&InputHandlers::sendKeys)},
      {"字符输入2", bind(&InputHandlers::typeStrokes)},
      {"DD字符输入", typing(InputMode::DD)},
      {"天使字符输入", typing(InputMode::TianShi)},
      {"大漠字符输入", typing(InputMode::Dm)},
      {"DD驱动", enabling(InputMode::DD, "DD启用失败")},
      {"天使", enabling(InputMode::TianShi, "天使启用失败")},
      {"大漠", enabling(InputMode::Dm, "大漠启用失败")},
      {"正常鼠键", bind(&InputHandlers::normal)},
  };
}

}  // namespace quillon
