#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/rows/command_table.h"

namespace quillon {

// The handlers one group of commands provides, by command name.
using CommandGroup = std::vector<std::pair<std::string_view, CommandHandler>>;

// A handler that calls a method of a handler object shared by its group.
template <typename Handlers>
CommandHandler Bind(std::shared_ptr<Handlers> handlers, int32_t (Handlers::*method)(int32_t)) {
  return [handlers = std::move(handlers), method](int32_t row) { return ((*handlers).*method)(row); };
}

// Registers the handlers of every group in the order of the command
// vocabulary, whichever group provides them. A name outside the vocabulary
// is not registered.
void FillCommandTable(CommandTable& table, const std::vector<CommandGroup>& groups);

}  // namespace quillon
