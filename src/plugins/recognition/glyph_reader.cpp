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
// How far around a pixel the strongest ink is looked for (as the cutter
// does).
constexpr int32_t kNearby = 3;

}  // namespace

int32_t TypicalHeight(const std::vector<Piece>& pieces) {
  std::vector<int32_t> heights;
  for (const Piece& p : pieces) heights.push_back(p.height);
  if (heights.empty()) return 1;
  auto middle = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
  std::nth_element(heights.begin(), middle, heights.end());
  return std::max(*middle, 1);
}

std::vector<GlyphSample> WithBlurred(const std::vector<GlyphSample>& samples) {
  std::vector<GlyphSample> out = samples;
  for (const GlyphSample& s : samples) {
    if (s.text.empty() || s.ink.size() != static_cast<size_t>(s.width) * s.height) continue;
    // The sums of 3 x 3 squares of ink, over the sample with a pixel of
    // margin all round.
    const int32_t w = s.width + 2, h = s.height + 2;
    auto ink = [&](int32_t x, int32_t y) {
      return x >= 0 && y >= 0 && x < s.width && y < s.height && s.ink[static_cast<size_t>(y) * s.width + static_cast<size_t>(x)];
    };
    std::vector<uint8_t> sums(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        int sum = 0;
        for (int32_t dy = -1; dy <= 1; ++dy) {
          for (int32_t dx = -1; dx <= 1; ++dx) sum += ink(x - 1 + dx, y - 1 + dy);
        }
        sums[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = static_cast<uint8_t>(sum);
      }
    }
    Piece blurred{0, 0, w, h, std::vector<uint8_t>(sums.size(), 0)};
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        uint8_t most = 0;
        for (int32_t ny = std::max(y - kNearby, 0); ny <= std::min(y + kNearby, h - 1); ++ny) {
          for (int32_t nx = std::max(x - kNearby, 0); nx <= std::min(x + kNearby, w - 1); ++nx) {
            most = std::max(most, sums[static_cast<size_t>(ny) * static_cast<size_t>(w) + static_cast<size_t>(nx)]);
          }
        }
        size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
        blurred.mask[i] = sums[i] * 4 > most;
      }
    }
    blurred = blurred.columns(0, w);
    if (blurred.width == 0 || blurred.width > kMaxGlyphSide || blurred.height > kMaxGlyphSide) continue;
    out.push_back({s.text, static_cast<uint16_t>(blurred.width), static_cast<uint16_t>(blurred.height), std::move(blurred.mask)});
  }
  return out;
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
