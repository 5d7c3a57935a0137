#pragma once

#include <cstdint>

#include "runner/command_set.h"
#include "vision/search_result.h"

namespace quillon {

class ScriptRunner;
namespace input {
class InputOps;
}

// "找图" and the other find commands.
CommandGroup FindCommands(ScriptRunner& runner, input::InputOps& ops);

// What a find command does with its result: on success the action of
// parameter 3 at the found point (a jump to a bookmark, a mouse action
// moved by an offset, or a cursor move), on failure the jump of
// parameter 4. Returns the row to go on with, or -1.
int32_t ApplyFindResult(ScriptRunner& runner, input::InputOps& ops, int32_t row, vision::SearchResult found,
                        bool background);

}  // namespace quillon
