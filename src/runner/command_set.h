#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include "core/rows/command_table.h"

namespace quillon {

// The handlers one group of commands provides, by command name.
using CommandGroup = std::vector<std::pair<std::string_view, CommandHandler>>;

// Registers the handlers of every group in the order of the command
// vocabulary, whichever group provides them. A name outside the vocabulary
// is not registered.
void FillCommandTable(CommandTable& table, const std::vector<CommandGroup>& groups);

}  // namespace quillon
