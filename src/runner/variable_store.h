#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace quillon {

// Variable name to text, emptied at every run start. Names compare exactly;
// a name never assigned reads as the empty text. The run's worker reads and
// writes it; a view may take a copy at any time (each operation takes the
// store's lock once).
class VariableStore {
 public:
  using Map = std::map<std::string, std::string, std::less<>>;

  std::string get(std::string_view name) const;
  void set(std::string_view name, std::string value);
  void clear();
  // Every variable, ordered by name, as it is now.
  Map all() const;

 private:
  mutable std::mutex mutex_;
  Map values_;
};

}  // namespace quillon
