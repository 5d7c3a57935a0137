#include "plugins/recognition/glyph_classifier.h"

#include <algorithm>
#include <map>

namespace quillon::plugins::recognition {
namespace {

// How much the aspect counts against the shape: enough to part shapes that
// differ only in it ("l" and "I" of some fonts), little against the cell.
constexpr int32_t kAspectScale = 4 * 255;
// The samples nearest by their tiny cells that are compared by their
// coarse cells, and the nearest of those that are compared in full.
constexpr size_t kWideList = 48;
constexpr size_t kShortList = 12;
// Two samples of a character this near (about five of the 256 cell pixels
// wholly apart) read alike: one of them is enough.
constexpr int32_t kNearCopy = 300'000;

// The nearest entries seen so far, nearest first: (distance, index).
template <size_t N>
class Nearest {
 public:
  void offer(int32_t distance, size_t index) {
    if (count_ == N && distance >= list_[N - 1].first) return;
    size_t at = count_ < N ? count_++ : N - 1;
    while (at > 0 && list_[at - 1].first > distance) {
      list_[at] = list_[at - 1];
      --at;
    }
    list_[at] = {distance, index};
  }
  const std::pair<int32_t, size_t>* begin() const { return list_.data(); }
  const std::pair<int32_t, size_t>* end() const { return list_.data() + count_; }

 private:
  std::array<std::pair<int32_t, size_t>, N> list_;
  size_t count_ = 0;
};

template <size_t N>
int32_t Distance(const std::array<int16_t, N>& a, const std::array<int16_t, N>& b) {
  int32_t d = 0;
  for (size_t i = 0; i < N; ++i) {
    auto diff = static_cast<int16_t>(a[i] - b[i]);
    d += diff * diff;
  }
  return d;
}

}  // namespace

GlyphClassifier::Features GlyphClassifier::FeaturesOf(const Piece& piece) {
  // Four by four samples a cell pixel. The height fills the cell, and the
  // width at the same scale, centred; a piece wider than high is narrowed
  // to the cell. Characters that touch keep a bit of a neighbour at their
  // sides, which widens them: it must not also shrink them in height.
  // -1: outside the piece.
  constexpr size_t kSamples = 4;
  Features out{};
  if (piece.width <= 0 || piece.height <= 0) return out;
  auto positions = [&](int32_t length, int32_t longest) {
    double scale = static_cast<double>(longest) / kCell;
    std::array<int32_t, kCell * kSamples> at{};
    double offset = (kCell * scale - length) / 2;
    for (size_t i = 0; i < at.size(); ++i) {
      int32_t v = static_cast<int32_t>((static_cast<double>(i) + 0.5) / kSamples * scale - offset + 1.0) - 1;
      at[i] = v >= 0 && v < length ? v : -1;
    }
    return at;
  };
  std::array<int32_t, kCell * kSamples> xs = positions(piece.width, std::max(piece.width, piece.height)),
                                        ys = positions(piece.height, piece.height);
  for (size_t cy = 0; cy < kCell; ++cy) {
    for (size_t cx = 0; cx < kCell; ++cx) {
      int count = 0;
      for (size_t sy = cy * kSamples; sy < (cy + 1) * kSamples; ++sy) {
        if (ys[sy] < 0) continue;
        const uint8_t* row = piece.mask.data() + static_cast<size_t>(ys[sy]) * static_cast<size_t>(piece.width);
        for (size_t sx = cx * kSamples; sx < (cx + 1) * kSamples; ++sx) count += xs[sx] >= 0 && row[xs[sx]];
      }
      out[cy * kCell + cx] = static_cast<int16_t>(count * 255 / static_cast<int>(kSamples * kSamples));
    }
  }
  out[kCell * kCell] = static_cast<int16_t>(kAspectScale * piece.width / std::max(piece.width + piece.height, 1));
  return out;
}

template <size_t N>
std::array<int16_t, N / 2 * N / 2 + 8> GlyphClassifier::Halved(const std::array<int16_t, N * N + 8>& cell) {
  std::array<int16_t, N / 2 * N / 2 + 8> out{};
  for (size_t y = 0; y < N / 2; ++y) {
    for (size_t x = 0; x < N / 2; ++x) {
      int sum = cell[2 * y * N + 2 * x] + cell[2 * y * N + 2 * x + 1] + cell[(2 * y + 1) * N + 2 * x] +
                cell[(2 * y + 1) * N + 2 * x + 1];
      out[y * (N / 2) + x] = static_cast<int16_t>(sum / 4);
    }
  }
  out[N / 2 * N / 2] = cell[N * N];
  return out;
}

GlyphClassifier::GlyphClassifier(const std::vector<GlyphSample>& samples) {
  std::map<std::string, std::vector<const GlyphSample*>> by_text;
  for (const GlyphSample& s : samples) {
    if (!s.text.empty() && s.ink.size() == static_cast<size_t>(s.width) * s.height) by_text[s.text].push_back(&s);
  }
  for (const auto& [text, group] : by_text) {
    labels_.push_back(text);
    first_.push_back(features_.size());
    for (const GlyphSample* s : group) {
      Piece piece{0, 0, s->width, s->height, s->ink};
      features_.push_back(FeaturesOf(piece));
      coarse_.push_back(Halved<kCell>(features_.back()));
      tiny_.push_back(Halved<kCoarse>(coarse_.back()));
      label_of_.push_back(static_cast<int32_t>(labels_.size() - 1));
    }
  }
  first_.push_back(features_.size());
}

std::vector<GlyphSample> GlyphClassifier::Thinned(std::vector<GlyphSample> samples) {
  std::map<std::string, std::vector<Features>> kept;
  std::vector<GlyphSample> out;
  for (GlyphSample& s : samples) {
    if (s.ink.size() != static_cast<size_t>(s.width) * s.height) continue;
    Features features = FeaturesOf(Piece{0, 0, s.width, s.height, s.ink});
    std::vector<Features>& same = kept[s.text];
    if (std::any_of(same.begin(), same.end(), [&](const Features& k) { return Distance(features, k) <= kNearCopy; })) {
      continue;
    }
    same.push_back(features);
    out.push_back(std::move(s));
  }
  return out;
}

int32_t GlyphClassifier::labelOf(std::string_view text) const {
  auto it = std::lower_bound(labels_.begin(), labels_.end(), text);
  return it != labels_.end() && *it == text ? static_cast<int32_t>(it - labels_.begin()) : -1;
}

GlyphClassifier::Match GlyphClassifier::nearest(const Piece& piece) const {
  return search(piece, 0, features_.size());
}

GlyphClassifier::Match GlyphClassifier::nearest(const Piece& piece, int32_t label) const {
  if (label < 0 || static_cast<size_t>(label) >= labels_.size()) return {};
  return search(piece, first_[static_cast<size_t>(label)], first_[static_cast<size_t>(label) + 1]);
}

GlyphClassifier::Match GlyphClassifier::search(const Piece& piece, size_t from, size_t to) const {
  if (from >= to) return {};
  Features features = FeaturesOf(piece);
  Coarse coarse = Halved<kCell>(features);
  Tiny tiny = Halved<kCoarse>(coarse);
  // The tiny cells pick some candidates, their coarse cells a few of those,
  // and the full cells choose among the few.
  Nearest<kWideList> wide;
  for (size_t i = from; i < to; ++i) wide.offer(Distance(tiny, tiny_[i]), i);
  Nearest<kShortList> few;
  for (const auto& [d, i] : wide) few.offer(Distance(coarse, coarse_[i]), i);
  Match best;
  for (const auto& [d, i] : few) {
    int32_t full = Distance(features, features_[i]);
    if (full < best.distance) best = {label_of_[i], full};
  }
  return best;
}

}  // namespace quillon::plugins::recognition
