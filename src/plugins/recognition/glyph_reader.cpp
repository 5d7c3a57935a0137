#include "plugins/recognition/glyph_reader.h"

#include <algorithm>
#include <limits>


namespace quillon::plugins::recognition {
namespace {

// How much the aspect counts against the shape: enough to part shapes that
// differ only in it ("l" and "I" of some fonts), little against the cell.
constexpr int32_t kAspectScale = 4 * 255;
// A cut is taken only when its pieces read this much closer than the whole.
constexpr double kSplitGain = 0.7;
constexpr int kMaxSplitDepth = 3;
// The columns with the least ink tried as cuts.
constexpr size_t kSplitCandidates = 10;
constexpr size_t kMaxCharacters = 32;
// The pieces cut from one image are read up to this many.
constexpr size_t kMaxPieces = 64;

}  // namespace

void Features(const std::string& cell, int32_t width, int32_t height, int16_t* out) {
  for (size_t i = 0; i < kCellBytes; ++i) out[i] = static_cast<uint8_t>(cell[i]);
  out[kCellBytes] = static_cast<int16_t>(kAspectScale * width / std::max(width + height, 1));
}

std::unique_ptr<GlyphReader> GlyphReader::Make(const GlyphLibrary& library) {
  std::optional<std::vector<InkColour>> colours = ParseInkColours(library.colours);
  if (!colours || library.samples.empty()) return nullptr;
  std::unique_ptr<GlyphReader> reader(new GlyphReader);
  reader->colours_ = std::move(*colours);
  reader->features_.resize(library.samples.size() * kFeatures);
  std::vector<double> aspects;
  for (size_t i = 0; i < library.samples.size(); ++i) {
    const GlyphSample& s = library.samples[i];
    reader->texts_.push_back(s.text);
    Features(s.cell, s.width, s.height, reader->features_.data() + i * kFeatures);
    aspects.push_back(static_cast<double>(s.width) / s.height);
  }
  std::sort(aspects.begin(), aspects.end());
  // Wider than nearly every character of the library: perhaps two of them;
  // and a side of a cut narrower than nearly every character is none.
  reader->split_aspect_ = aspects[aspects.size() * 9 / 10] * 1.2;
  reader->narrowest_ = aspects[aspects.size() / 10] * 0.6;
  return reader;
}

GlyphReader::Match GlyphReader::classify(const Piece& piece) const {
  int16_t features[kFeatures];
  Features(CellOf(piece), piece.width, piece.height, features);
  Match best{0, std::numeric_limits<int32_t>::max()};
  size_t count = texts_.size();
  constexpr size_t kBlock = 32;
  for (size_t i = 0; i < count; ++i) {
    const int16_t* sample = features_.data() + i * kFeatures;
    int32_t d = 0;
    // A sample already farther than the best is left at once.
    for (size_t k = 0; k < kFeatures && d < best.distance; k += kBlock) {
      size_t end = std::min(k + kBlock, kFeatures);
      for (size_t j = k; j < end; ++j) {
        int32_t diff = sample[j] - features[j];
        d += diff * diff;
      }
    }
    if (d < best.distance) best = {i, d};
  }
  return best;
}

void GlyphReader::readPiece(const Piece& piece, int depth, std::vector<Match>& out) const {
  Match whole = classify(piece);
  bool wide = piece.width >= 4 && static_cast<double>(piece.width) / piece.height > split_aspect_;
  if (wide && depth < kMaxSplitDepth && whole.distance > 0) {
    // Touching characters: try the weakest columns of the middle part and
    // keep the cut whose two sides read best.
    std::vector<int32_t> ink = piece.projection();
    std::vector<int32_t> candidates;
    for (int32_t x = piece.width / 5; x < piece.width - piece.width / 5; ++x) candidates.push_back(x);
    std::stable_sort(candidates.begin(), candidates.end(), [&](int32_t a, int32_t b) {
      return ink[static_cast<size_t>(a)] < ink[static_cast<size_t>(b)];
    });
    if (candidates.size() > kSplitCandidates) candidates.resize(kSplitCandidates);
    double best = std::numeric_limits<double>::max();
    Piece best_left, best_right;
    auto plausible = [&](const Piece& side) {
      return side.width > 0 && static_cast<double>(side.width) / side.height >= narrowest_;
    };
    for (int32_t x : candidates) {
      Piece left = piece.columns(0, x), right = piece.columns(x, piece.width);
      if (!plausible(left) || !plausible(right)) continue;
      double d = (static_cast<double>(classify(left).distance) + classify(right).distance) / 2;
      if (d < best) best = d, best_left = std::move(left), best_right = std::move(right);
    }
    if (best < whole.distance * kSplitGain) {
      readPiece(best_left, depth + 1, out);
      readPiece(best_right, depth + 1, out);
      return;
    }
  }
  out.push_back(whole);
}

std::optional<std::string> GlyphReader::read(const vision::RgbImage& image) {
  std::vector<Piece> pieces = CutPieces(image, colours_);
  if (pieces.size() > kMaxPieces) pieces.resize(kMaxPieces);
  std::vector<Match> matches;
  for (const Piece& piece : pieces) {
    readPiece(piece, 0, matches);
    if (matches.size() >= kMaxCharacters) break;
  }
  if (matches.empty()) return std::nullopt;
  std::string text;
  for (size_t i = 0; i < matches.size() && i < kMaxCharacters; ++i) text += texts_[matches[i].sample];
  return text;
}

}  // namespace quillon::plugins::recognition
