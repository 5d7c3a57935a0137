#include "runner/variable_store.h"

namespace quillon {

std::string VariableStore::get(std::string_view name) const {
  auto it = values_.find(name);
  return it == values_.end() ? std::string() : it->second;
}

void VariableStore::set(std::string_view name, std::string value) {
  auto it = values_.find(name);
  if (it == values_.end()) {
    values_.emplace(std::string(name), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

}  // namespace quillon
