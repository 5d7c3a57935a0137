#pragma once

#include <random>
#include <vector>

#include "platform/desktop.h"
#include "runner/command_set.h"

namespace quillon {

class ScriptRunner;
namespace input {
class InputOps;
}

// "鼠标移动", "相对移动", "相对随机", "鼠标动作", "键盘", "轨迹移动", the
// text-typing commands and the commands that switch the input component.
CommandGroup InputCommands(ScriptRunner& runner, input::InputOps& ops);

// The points of a curved, accelerating cursor track from `from` to `to`:
// a quadratic Bezier curve through a control point off the middle, sampled
// densely at the ends and sparsely in the middle.
std::vector<platform::Point> TrackPoints(platform::Point from, platform::Point to, std::mt19937& random);

}  // namespace quillon
