#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugins/recognition/glyph_cutter.h"
#include "plugins/recognition/library_file.h"
#include "plugins/recognition/library_reader.h"

namespace quillon::plugins::recognition {

// Reads the characters of a glyph library: each piece of ink goes to its
// nearest sample; a piece too wide for one character (characters that
// touch) is cut where the cut reads better than the whole.
class GlyphReader : public LibraryReader {
 public:
  // Nothing for a library without samples or with a malformed colour
  // description.
  static std::unique_ptr<GlyphReader> Make(const GlyphLibrary& library);

  std::optional<std::string> read(const vision::RgbImage& image) override;

  struct Match {
    size_t sample = 0;
    int32_t distance = 0;
  };
  Match classify(const Piece& piece) const;

 private:
  GlyphReader() = default;
  void readPiece(const Piece& piece, int depth, std::vector<Match>& out) const;

  static constexpr size_t kFeatures = kCellBytes + 1;
  std::vector<InkColour> colours_;
  std::vector<std::string> texts_;
  std::vector<int16_t> features_;  // kFeatures per sample
  double split_aspect_ = 1;        // width / height above which a piece may hold two characters
  double narrowest_ = 0;           // width / height below which a cut-off side is no character
};

// The features a piece is compared by: its cell and its aspect.
void Features(const std::string& cell, int32_t width, int32_t height, int16_t* out);

}  // namespace quillon::plugins::recognition
