#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugins/recognition/glyph_classifier.h"
#include "plugins/recognition/glyph_cutter.h"
#include "plugins/recognition/glyph_splitter.h"
#include "plugins/recognition/library_file.h"
#include "plugins/recognition/library_reader.h"

namespace quillon::plugins::recognition {

// The samples, and each as a blurred picture of it would be cut: a blur
// over three pixels spreads every stroke, and the ink is told from a quarter
// of the strongest ink nearby, so the strokes swell by about a pixel on each
// side while corners and gaps between strokes fill less.
std::vector<GlyphSample> WithBlurred(const std::vector<GlyphSample>& samples);

// Reads the characters of a glyph library: the picture's ink falls into
// pieces, and each piece goes to its nearest sample; a piece too wide for
// one character (characters that touch) is cut where its parts read best.
class GlyphReader : public LibraryReader {
 public:
  // Nothing for a library without samples or with a malformed colour
  // description.
  static std::unique_ptr<GlyphReader> Make(const GlyphLibrary& library);

  std::optional<std::string> read(const vision::RgbImage& image) override;

 private:
  GlyphReader(std::vector<InkColour> colours, const GlyphLibrary& library)
      : colours_(std::move(colours)), classifier_(WithBlurred(library.samples)), measure_(library.samples) {}

  std::vector<InkColour> colours_;
  GlyphClassifier classifier_;
  GlyphMeasure measure_;
};

// The usual height of the characters among pieces of ink: the middle one.
int32_t TypicalHeight(const std::vector<Piece>& pieces);

}  // namespace quillon::plugins::recognition
