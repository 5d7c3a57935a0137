#include "runner/command_set.h"

namespace quillon {

void FillCommandTable(CommandTable& table, const std::vector<CommandGroup>& groups) {
  for (std::string_view name : kCommandNames) {
    for (const CommandGroup& group : groups) {
      for (const auto& [provided, handler] : group) {
        if (provided == name) table.add(name, handler);
      }
    }
  }
}

}  // namespace quillon
