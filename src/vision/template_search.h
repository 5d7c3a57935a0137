#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "vision/search_result.h"

namespace quillon::vision {

// One small match through the vision bridge, its result thrown away:
// OpenCV sets up its threads and tables on its first match, which the first
// search of a script then need not wait for. Nothing when the bridge is
// missing.
void WarmTemplateMatch();

// Mode D: the best match of the picture in the image by the vision bridge's
// template matching (method 5, normalised correlation coefficient, unless
// another is asked for), accepted when its score reaches the threshold
// (0.9 unless one is given). Both are read from files; anything the bridge
// cannot read or match gives (-1, -1).
SearchResult TemplateMatchSearch(const std::string& image_file, const std::string& picture_file, double threshold,
                                 bool use_threshold = true, int method = 0, bool use_method = false);

// Whether a best score reaches the threshold, with a margin of 1e-7 for
// scores computed in single precision (0.89999995 reaches 0.9).
bool ScoreReaches(double score, double threshold);

// A file for a capture in the temporary folder, named "大图_" and five
// letters (lower, upper, lower, upper, lower case) and ".my", made afresh
// so that no two searches share one, and removed with the object.
class TemporaryCaptureFile {
 public:
  // Nothing when no such file can be made or written.
  static std::optional<TemporaryCaptureFile> Write(std::string_view bytes);
  ~TemporaryCaptureFile();
  TemporaryCaptureFile(TemporaryCaptureFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  TemporaryCaptureFile& operator=(TemporaryCaptureFile&&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // A name of the pattern, for the given random numbers.
  static std::string Name(unsigned (&random)[5]);

 private:
  explicit TemporaryCaptureFile(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace quillon::vision
