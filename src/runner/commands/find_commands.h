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

// What the rows of a script will use that is worth readying before their
// first use: a capture of the screen (every search and recognition row),
// the colour table of picture mode A, the vision library of template
// matching, which takes a while to load.
struct RunNeeds {
  bool screen = false;
  bool palette = false;
  bool template_match = false;
};
RunNeeds NeedsOf(const RowStore& rows);

// What a find command does with its result: on success the action of
// parameter 3 at the found point (a jump to a bookmark, a mouse action
// moved by an offset, or a cursor move), on failure the jump of
// parameter 4. Returns the row to go on with, or -1.
int32_t ApplyFindResult(ScriptRunner& runner, input::InputOps& ops, int32_t row, vision::SearchResult found,
                        bool background);

}  // namespace quillon
