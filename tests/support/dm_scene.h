#pragma once

#include "support/images.h"

// The screen the tests of the Dm rows and panels search with our Dm
// component, and the files they search it for.
namespace quillon::testing {

// A grey 640 x 480 screen: a red pixel at (200, 300) with a green one two
// right and one down; a framed 4 x 3 picture (DmFramedPicture) at
// (400, 100); "确定" in black, 3 x 3 glyphs one column apart, at (50, 60).
inline Rgb DmScene(int32_t x, int32_t y) {
  if (x == 200 && y == 300) return {255, 0, 0};
  if (x == 202 && y == 301) return {0, 255, 0};
  if ((x == 401 || x == 402) && y == 101) return {0, 0, 255};
  static const char* text[] = {"....#.#", "#.#.###", "###.#.."};
  if (x >= 50 && x < 57 && y >= 60 && y < 63 && text[y - 60][x - 50] == '#') return {0, 0, 0};
  return {128, 128, 128};
}

// Two blue pixels in a white frame, whose corners make it transparent.
inline platform::BmpImage DmFramedPicture() {
  return MakeBmp(4, 3, [](int32_t x, int32_t y) {
    return x == 0 || x == 3 || y != 1 ? Rgb{255, 255, 255} : Rgb{0, 0, 255};
  });
}

// A font library of the two characters as the scene shows them.
inline constexpr const char* kDmSceneLibrary = "quillon-font 1\n确 3x3 178\n定 3x3 be0\n";

}  // namespace quillon::testing
