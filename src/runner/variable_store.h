#pragma once

#include <map>
#include <string>
#include <string_view>

namespace quillon {

// Variable name to text, emptied at every run start. Names compare exactly;
// a name never assigned reads as the empty text. Used by the run's worker
// only, so it takes no lock.
class VariableStore {
 public:
  std::string get(std::string_view name) const;
  void set(std::string_view name, std::string value);
  void clear() { values_.clear(); }
  // Every variable, ordered by name.
  const std::map<std::string, std::string, std::less<>>& all() const { return values_; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace quillon
