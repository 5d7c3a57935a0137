#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runner/command_set.h"

namespace quillon {

class ScriptRunner;

// "等待", "跳到书签", "累加判断", "变量赋值", "变量判断", "变量置剪辑版",
// "跳回原位", "取电脑时间", "赋值1", "赋值2", "变量对比" and "全局延时".
CommandGroup FlowCommands(ScriptRunner& runner);

// a (op) b as "赋值1" and "赋值2" compute it, as decimal text: "+", "-",
// "*", and any other operator divides, truncating toward zero (by 0: 0).
std::string Arithmetic(int32_t a, std::string_view op, int32_t b);

// Whole seconds from the local time 1970-01-01 08:00:00 to the local time
// now, as text of at most 10 characters.
std::string ClockValue();

}  // namespace quillon
