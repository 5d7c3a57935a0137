#pragma once

// What makes our Dm component's searches take seconds on a 1920 x 1080
// screen, for the test and the benchmark of how soon a stop ends them.

#include <cstdint>
#include <random>
#include <string>

#include "plugins/dm/font_library.h"

namespace quillon::testing {

// A description of `count` colours whose red is below 0x80: absent from a
// screen whose red never is, and every pixel held against each of them.
inline std::string AbsentColours(int count, std::mt19937& random) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += i == 0 ? "00" : "|00";
    for (int digit = 0; digit < 4; ++digit) text += "0123456789abcdef"[random() % 16];
  }
  return text;
}

// Four alternatives of two characters, searched at kSlowTextSimilarity on
// a screen an eighth ink: the first glyph of each, light, stands nearly
// everywhere, the second, dark, nowhere, so every place is followed.
inline constexpr const char* kSlowText = "甲乙|丙丁|戊己|庚辛";
inline constexpr double kSlowTextSimilarity = 0.8;

// The glyphs of kSlowText, 64 x 64 pixels each.
inline plugins::FontLibrary SlowTextLibrary(std::mt19937& random) {
  plugins::FontLibrary library;
  for (std::string pair : {"甲乙", "丙丁", "戊己", "庚辛"}) {
    for (bool dark : {false, true}) {
      plugins::Glyph glyph(pair.substr(dark ? 3 : 0, 3), 64, 64);
      for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
          if (dark ? random() % 4 != 0 : random() % 16 == 0) glyph.setInk(x, y);
        }
      }
      library.add(std::move(glyph));
    }
  }
  return library;
}

}  // namespace quillon::testing
