#include "runner/variable_store.h"

namespace quillon {

std::string VariableStore::get(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(name);
  return it == values_.end() ? std::string() : it->second;
}

void VariableStore::set(std::string_view name, std::string value) {
  std::lock_guard lock(mutex_);
  auto it = values_.find(name);
  if (it == values_.end()) {
    values_.emplace(std::string(name), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

void VariableStore::clear() {
  std::lock_guard lock(mutex_);
  values_.clear();
}

VariableStore::Map VariableStore::all() const {
  std::lock_guard lock(mutex_);
  return values_;
}

}  // namespace quillon
