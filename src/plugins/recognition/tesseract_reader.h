#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugins/recognition/library_file.h"
#include "plugins/recognition/library_reader.h"

namespace quillon::plugins::recognition {

// Reads general text with Tesseract in the language an engine library
// names, through the module that links Tesseract (loaded the first time). Line breaks and runs of blanks read as one space; blanks between
// Chinese characters (which Tesseract puts there) are dropped.
class TesseractReader : public LibraryReader {
 public:
  // Nothing when the language data is not installed or the module cannot
  // be loaded.
  static std::unique_ptr<TesseractReader> Make(const EngineLibrary& library);
  ~TesseractReader() override;

  std::optional<std::string> read(const vision::RgbImage& image) override;

 private:
  TesseractReader() = default;
  void* engine_ = nullptr;  // the module's
};

// The languages whose data Tesseract finds on this machine.
std::vector<std::string> InstalledLanguages();

// Tesseract's text made tidy as described above.
std::string TidyText(std::string_view text);

}  // namespace quillon::plugins::recognition
