#pragma once

#include <cstdint>

namespace quillon::vision {

// A point in the searched image, origin at its top-left pixel; (-1, -1)
// means not found.
struct SearchResult {
  int32_t x = -1;
  int32_t y = -1;
  bool found() const { return x != -1; }
  bool operator==(const SearchResult&) const = default;
};

}  // namespace quillon::vision
