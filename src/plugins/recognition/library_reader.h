#pragma once

#include <optional>
#include <string>

#include "vision/bmp.h"

namespace quillon::plugins::recognition {

// A loaded library that reads an image into text.
class LibraryReader {
 public:
  virtual ~LibraryReader() = default;
  // The characters read, left to right; nothing when none were.
  virtual std::optional<std::string> read(const vision::RgbImage& image) = 0;
};

}  // namespace quillon::plugins::recognition
