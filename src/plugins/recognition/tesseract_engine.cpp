#include "plugins/recognition/tesseract_engine.h"

#include <tesseract/baseapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#define QUILLON_EXPORT __attribute__((visibility("default")))

namespace {

char* Copy(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

}  // namespace

extern "C" {

QUILLON_EXPORT void* quillon_tesseract_open(const char* language, int page_mode, const char* whitelist) {
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  // Tesseract's notes go nowhere rather than into the program's output.
  api->SetVariable("debug_file", "/dev/null");
  if (api->Init(nullptr, language, tesseract::OEM_LSTM_ONLY) != 0) return nullptr;
  api->SetPageSegMode(static_cast<tesseract::PageSegMode>(page_mode));
  api->SetVariable("user_defined_dpi", "300");
  if (whitelist && *whitelist) api->SetVariable("tessedit_char_whitelist", whitelist);
  return api.release();
}

QUILLON_EXPORT void quillon_tesseract_close(void* engine) {
  auto* api = static_cast<tesseract::TessBaseAPI*>(engine);
  if (!api) return;
  api->End();
  delete api;
}

QUILLON_EXPORT char* quillon_tesseract_read(void* engine, const uint8_t* grey, int width, int height) {
  auto* api = static_cast<tesseract::TessBaseAPI*>(engine);
  if (!api || !grey || width <= 0 || height <= 0) return nullptr;
  api->SetImage(grey, width, height, 1, width);
  char* text = api->GetUTF8Text();
  api->Clear();
  if (!text) return nullptr;
  char* out = Copy(text);
  delete[] text;
  return out;
}

QUILLON_EXPORT void quillon_tesseract_free_text(char* text) { std::free(text); }

QUILLON_EXPORT char* quillon_tesseract_languages() {
  tesseract::TessBaseAPI api;
  api.SetVariable("debug_file", "/dev/null");
  std::vector<std::string> languages;
  // Any installed language will do to learn where the data lies.
  if (api.Init(nullptr, "osd", tesseract::OEM_DEFAULT) == 0 || api.Init(nullptr, "eng") == 0) {
    api.GetAvailableLanguagesAsVector(&languages);
    api.End();
  }
  std::string lines;
  for (const std::string& language : languages) {
    if (language != "osd") lines += language + "\n";
  }
  return Copy(lines);
}
}
