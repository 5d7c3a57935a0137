#include "core/rows/command_table.h"

namespace quillon {

void CommandTable::add(std::string_view name, CommandHandler handler) {
  if (handlers_.emplace(std::string(name), std::move(handler)).second) names_.emplace_back(name);
}

const CommandHandler* CommandTable::lookup(std::string_view name) const {
  auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : &it->second;
}

}  // namespace quillon
