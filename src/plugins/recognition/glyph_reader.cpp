#include "plugins/recognition/glyph_reader.h"

#include <algorithm>

namespace quillon::plugins::recognition {
namespace {

constexpr size_t kMaxCharacters = 32;
// The pieces cut from one image are read up to this many.
constexpr size_t kMaxPieces = 64;
// The parts of cut pieces read for one picture, at most: a picture full of
// touching characters is read in bounded time, its widest pieces whole.
constexpr size_t kPartBudget = 600;

}  // namespace

int32_t TypicalHeight(const std::vector<Piece>& pieces) {
  std::vector<int32_t> heights;
  for (const Piece& p : pieces) heights.push_back(p.height);
  if (heights.empty()) return 1;
  auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
  std::nth_element(heights.begin(), middle, heights.end());
  return std::max(*middle, 1);
}

std::unique_ptr<GlyphReader> GlyphReader::Make(const GlyphLibrary& library) {
  std::optional<std::vector<InkColour>> colours = ParseInkColours(library.colours);
  if (!colours) return nullptr;
  std::unique_ptr<GlyphReader> reader(new GlyphReader(std::move(*colours), library));
  if (reader->classifier_.empty()) return nullptr;
  return reader;
}

std::optional<std::string> GlyphReader::read(const vision::RgbImage& image) {
  std::vector<Piece> pieces = CutPieces(image, colours_);
  if (pieces.size() > kMaxPieces) pieces.resize(kMaxPieces);
  GlyphWidths widths = measure_.at(TypicalHeight(pieces));
  JoinBroken(pieces, classifier_, widths);
  size_t budget = kPartBudget;
  std::string text;
  size_t characters = 0;
  for (const Piece& piece : pieces) {
    for (const GlyphClassifier::Match& m : ReadPiece(piece, classifier_, widths, budget)) {
      if (characters == kMaxCharacters) break;
      text += classifier_.labels()[static_cast<size_t>(m.label)];
      ++characters;
    }
    if (characters == kMaxCharacters) break;
  }
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace quillon::plugins::recognition
