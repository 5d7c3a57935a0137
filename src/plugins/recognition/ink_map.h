#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A picture told into ink and background, as the glyph cutter and the
// straight-line cleaning see it.
namespace quillon::plugins::recognition {

struct InkMap {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> ink;
  // 1 where a pixel is no ink but not quite background either (a light
  // line, say); empty when the ink is told by colours.
  std::vector<uint8_t> faint;
  uint8_t& at(int32_t x, int32_t y) {
    return ink[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

// The length of the run of ink through each pixel, along rows (`step` 1)
// or columns (`step` width); 0 off the ink, at most 255.
std::vector<uint8_t> Runs(const InkMap& map, bool along_columns);

}  // namespace quillon::plugins::recognition
