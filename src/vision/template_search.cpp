#include "vision/template_search.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "bridge/glimmer.h"
#include "vision/bridge_loader.h"
#include "vision/mat_object.h"

namespace quillon::vision {
SearchResult TemplateMatchSearch(const std::string& image_file, const std::string& picture_file, double threshold,
                                 bool use_threshold, int method, bool use_method) {
  if (!use_threshold) threshold = 0.9;
  if (!use_method) method = 5;
  auto* imread = QUILLON_BRIDGE(OCV_imread);
  auto* match = QUILLON_BRIDGE(OCV_matchTemplate);
  auto* min_max = QUILLON_BRIDGE(OCV_minMaxLoc);
  auto* empty = QUILLON_BRIDGE(Mat_empty);
  if (!imread || !match || !min_max || !empty) return {};

  MatObject image, picture, result;
  image.createEmpty();
  picture.createEmpty();
  result.createEmpty();
  image.attach(imread(image_file.c_str(), 1), false);
  picture.attach(imread(picture_file.c_str(), 1), false);
  result.create(0, 0, 5);  // an empty float matrix, sized by the match
  if (!image.handle() || !picture.handle() || !result.handle()) return {};
  match(image.handle(), picture.handle(), result.handle(), method);
  // A match the bridge refused (an empty input, a picture larger than the
  // image) leaves the result empty: nothing found.
  if (empty(result.handle())) return {};
  double low = 0, high = 0;
  GlimmerPoint where_low{-1, -1}, where_high{-1, -1};
  min_max(result.handle(), &low, &high, &where_low, &where_high);
  if (ScoreReaches(high, threshold)) return {where_high.x, where_high.y};
  return {};
}

void WarmTemplateMatch() {
  auto* match = QUILLON_BRIDGE(OCV_matchTemplate);
  if (!match) return;
  // Large enough to be matched the way a screen is (by transforms, on
  // several threads).
  constexpr int kEightBitsThreeChannels = 16;
  MatObject image, picture, result;
  image.create(256, 256, kEightBitsThreeChannels);
  picture.create(40, 40, kEightBitsThreeChannels);
  result.create(0, 0, 5);
  if (image.handle() && picture.handle() && result.handle()) match(image.handle(), picture.handle(), result.handle(), 5);
}

bool ScoreReaches(double score, double threshold) { return score - threshold >= -0.0000001; }

std::string TemporaryCaptureFile::Name(unsigned (&random)[5]) {
  std::string name = "大图_";
  for (int i = 0; i < 5; ++i) {
    char base = i % 2 == 0 ? 'a' : 'A';
    name += static_cast<char>(base + random[i] % 26);
  }
  return name + ".my";
}

std::optional<TemporaryCaptureFile> TemporaryCaptureFile::Write(std::string_view bytes) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec) folder = "/tmp";
  static thread_local std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned letters[5];
    for (unsigned& l : letters) l = static_cast<unsigned>(random());
    std::filesystem::path path = folder / Name(letters);
    // Made only if no file has that name: two searches never share one.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    TemporaryCaptureFile file(path);
    size_t written = 0;
    while (written < bytes.size()) {
      ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += static_cast<size_t>(n);
    }
    bool ok = ::close(fd) == 0 && written == bytes.size();
    if (!ok) return std::nullopt;  // the file goes with `file`
    return file;
  }
  return std::nullopt;
}

TemporaryCaptureFile::~TemporaryCaptureFile() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

}  // namespace quillon::vision
