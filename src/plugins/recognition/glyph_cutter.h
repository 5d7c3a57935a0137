#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vision/bmp.h"

// How a glyph library sees an image: the ink is told from the background
// (by a colour description, or by an automatic threshold on the distance
// from the background colour), thin noise lines and dots are cleaned away,
// and the ink falls into pieces, one a character, left to right.
namespace quillon::plugins::recognition {

// One colour of the ink with its deviation per channel.
struct InkColour {
  uint8_t r, g, b;
  uint8_t dr, dg, db;
};

// A colour description as the Dm rows write it (ReadColourPairs); the
// empty text gives no colours (the automatic threshold), anything else
// that is no description gives nothing.
std::optional<std::vector<InkColour>> ParseInkColours(std::string_view description);

// A cut-out piece of ink: its place in the image and its own pixels (only
// those of its components, not what else lies in its rectangle).
struct Piece {
  int32_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> mask;  // width * height, 1 for ink, rows from the top

  bool ink(int32_t x, int32_t y) const {
    return mask[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] != 0;
  }
  // The columns [from, to) of the piece, trimmed to their ink; empty (width
  // 0) when they hold none.
  Piece columns(int32_t from, int32_t to) const;
  // Ink pixels in each column.
  std::vector<int32_t> projection() const;
};

// The pieces of ink of an image, left to right. `colours` empty: automatic.
std::vector<Piece> CutPieces(const vision::RgbImage& image, const std::vector<InkColour>& colours);

// The column of a piece where a cut between two characters goes: the one
// with the least ink in [from, to), the nearest to `aim` among equals.
int32_t WeakestColumn(const Piece& piece, int32_t from, int32_t to, int32_t aim);

}  // namespace quillon::plugins::recognition
