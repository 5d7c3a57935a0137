#pragma once

#include <cstdint>

#include "runner/command_set.h"
#include "vision/search_result.h"

namespace quillon {

class RowStore;
class ScriptRunner;
namespace input {
class InputOps;
}
namespace plugins {
class DmComponent;
}  // namespace plugins

// "找图", "找色", "多点找色", "找字", "绑定字库" and "置字库". The Dm
// component serves picture mode "M", the colour and text searches and the
// font libraries.
CommandGroup FindCommands(ScriptRunner& runner, input::InputOps& ops, plugins::DmComponent& dm);

// Whether any "找图" row searches by template matching, the searches whose
// vision library takes a while to load.
bool HasTemplateMatchRow(const RowStore& rows);

// What a find command does with its result: on success the action of
// parameter 3 at the found point (a jump to a bookmark, a mouse action
// moved by an offset, or a cursor move), on failure the jump of
// parameter 4. Returns the row to go on with, or -1.
int32_t ApplyFindResult(ScriptRunner& runner, input::InputOps& ops, int32_t row, vision::SearchResult found,
                        bool background);

}  // namespace quillon
