#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/recognition/glyph_cutter.h"
#include "plugins/recognition/library_file.h"

// How a glyph library tells its characters apart: a piece of ink is scaled
// into a small square cell keeping its shape, and goes to the stored sample
// whose cell lies nearest.
namespace quillon::plugins::recognition {

class GlyphClassifier {
 public:
  // Samples whose text is empty are left out.
  explicit GlyphClassifier(const std::vector<GlyphSample>& samples);

  struct Match {
    int32_t label = -1;  // a character of labels(); -1 when there is none
    int32_t distance = std::numeric_limits<int32_t>::max();
  };
  // The nearest sample of any character.
  Match nearest(const Piece& piece) const;
  // The nearest sample of one character.
  Match nearest(const Piece& piece, int32_t label) const;

  bool empty() const { return labels_.empty(); }
  // The characters, each once.
  const std::vector<std::string>& labels() const { return labels_; }
  // The label of a character; -1 when the library has no sample of it.
  int32_t labelOf(std::string_view text) const;

  // The samples, less those that look nearly the same as one of the same
  // character kept before them: such samples would cost time in every
  // search and change nothing read.
  static std::vector<GlyphSample> Thinned(std::vector<GlyphSample> samples);

 private:
  static constexpr size_t kCell = 16;
  static constexpr size_t kCoarse = kCell / 2;
  static constexpr size_t kTiny = kCoarse / 2;
  // The cell's coverage, then the aspect; the same of cells halved and
  // halved again. Each padded with zeros to a multiple of 8, which the
  // compiler turns into vector instructions.
  using Features = std::array<int16_t, kCell * kCell + 8>;
  using Coarse = std::array<int16_t, kCoarse * kCoarse + 8>;
  using Tiny = std::array<int16_t, kTiny * kTiny + 8>;
  static Features FeaturesOf(const Piece& piece);
  // A cell of N * N halved on both sides, each value the mean of four.
  template <size_t N>
  static std::array<int16_t, N / 2 * N / 2 + 8> Halved(const std::array<int16_t, N * N + 8>& cell);
  Match search(const Piece& piece, size_t from, size_t to) const;

  std::vector<std::string> labels_;
  // Samples ordered by label: those of label l are [first_[l], first_[l + 1]).
  std::vector<size_t> first_;
  std::vector<int32_t> label_of_;
  std::vector<Features> features_;
  std::vector<Coarse> coarse_;
  std::vector<Tiny> tiny_;
};

}  // namespace quillon::plugins::recognition
