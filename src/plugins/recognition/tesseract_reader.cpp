#include "plugins/recognition/tesseract_reader.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string_view>
#include <type_traits>

#include "core/project/program_folder.h"
#include "plugins/recognition/tesseract_engine.h"

namespace quillon::plugins::recognition {
namespace {

constexpr const char* kModule = "libquillon_tesseract.so";

// The engine module's entry points, loaded once, the first time a reader is
// made; all null when it cannot be loaded (it says why once, on stderr).
struct Module {
  decltype(&quillon_tesseract_open) open = nullptr;
  decltype(&quillon_tesseract_close) close = nullptr;
  decltype(&quillon_tesseract_read) read = nullptr;
  decltype(&quillon_tesseract_free_text) free_text = nullptr;
  decltype(&quillon_tesseract_languages) languages = nullptr;

  bool loaded() const { return open && close && read && free_text && languages; }
};

const Module& LoadModule() {
  static Module module;
  static std::once_flag once;
  std::call_once(once, [] {
    std::string own = (ExecutableFolder() / kModule).string();
    void* library = dlopen(own.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) library = dlopen(kModule, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      std::fprintf(stderr, "quillon: %s cannot be loaded (%s): Tesseract libraries read nothing\n", kModule,
                   why ? why : "not found");
      return;
    }
    auto find = [&](auto& entry, const char* name) { entry = reinterpret_cast<std::decay_t<decltype(entry)>>(dlsym(library, name)); };
    find(module.open, "quillon_tesseract_open");
    find(module.close, "quillon_tesseract_close");
    find(module.read, "quillon_tesseract_read");
    find(module.free_text, "quillon_tesseract_free_text");
    find(module.languages, "quillon_tesseract_languages");
  });
  return module;
}

// A text the module made, taken over.
std::string TakeText(const Module& module, char* text) {
  std::string out = text ? text : "";
  module.free_text(text);
  return out;
}

// Tesseract reads small text poorly and text that touches the image's edge
// not at all: small images are scaled up and every image gets a margin.
constexpr int32_t kMinHeight = 40;
constexpr int32_t kMargin = 10;

struct GreyImage {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

GreyImage Prepare(const vision::RgbImage& image) {
  int32_t scale = std::clamp((kMinHeight + image.height - 1) / std::max(image.height, 1), 1, 4);
  std::vector<uint8_t> grey(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  std::vector<uint8_t> border;
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      const uint8_t* p = image.at(x, y);
      uint8_t v = static_cast<uint8_t>((p[2] * 299 + p[1] * 587 + p[0] * 114) / 1000);
      grey[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)] = v;
      if (y == 0 || x == 0 || y == image.height - 1 || x == image.width - 1) border.push_back(v);
    }
  }
  std::nth_element(border.begin(), border.begin() + static_cast<std::ptrdiff_t>(border.size() / 2), border.end());
  GreyImage out{image.width * scale + 2 * kMargin, image.height * scale + 2 * kMargin, {}};
  out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), border[border.size() / 2]);
  for (int32_t y = 0; y < image.height * scale; ++y) {
    for (int32_t x = 0; x < image.width * scale; ++x) {
      out.pixels[static_cast<size_t>(y + kMargin) * static_cast<size_t>(out.width) + static_cast<size_t>(x + kMargin)] =
          grey[static_cast<size_t>(y / scale) * static_cast<size_t>(image.width) + static_cast<size_t>(x / scale)];
    }
  }
  return out;
}

// A UTF-8 text as code points and back.
std::u32string Decode(std::string_view text) {
  std::u32string out;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<uint8_t>(text[i]);
    size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (size_t k = 1; k < n && i + k < text.size(); ++k) c = c << 6 | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

std::string Encode(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6)), out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12)), out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18)), out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F)), out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool Wide(char32_t c) { return c >= 0x2E80; }

}  // namespace

std::string TidyText(std::string_view text) {
  std::u32string in = Decode(text), out;
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    bool blank = c == U' ' || c == U'\n' || c == U'\r' || c == U'\t' || c == U'\f';
    if (!blank) {
      out.push_back(c);
      continue;
    }
    size_t next = i;
    while (next < in.size() && (in[next] == U' ' || in[next] == U'\n' || in[next] == U'\r' || in[next] == U'\t' ||
                                in[next] == U'\f')) {
      ++next;
    }
    bool between_wide = !out.empty() && Wide(out.back()) && next < in.size() && Wide(in[next]);
    if (!out.empty() && next < in.size() && !between_wide) out.push_back(U' ');
    i = next - 1;
  }
  return Encode(out);
}

std::unique_ptr<TesseractReader> TesseractReader::Make(const EngineLibrary& library) {
  const Module& module = LoadModule();
  if (!module.loaded()) return nullptr;
  void* engine = module.open(library.language.c_str(), library.page_mode, library.whitelist.c_str());
  if (!engine) return nullptr;
  std::unique_ptr<TesseractReader> reader(new TesseractReader);
  reader->engine_ = engine;
  return reader;
}

TesseractReader::~TesseractReader() {
  if (engine_) LoadModule().close(engine_);
}

std::optional<std::string> TesseractReader::read(const vision::RgbImage& image) {
  if (image.width <= 0 || image.height <= 0) return std::nullopt;
  GreyImage grey = Prepare(image);
  const Module& module = LoadModule();
  std::string tidy = TidyText(TakeText(module, module.read(engine_, grey.pixels.data(), grey.width, grey.height)));
  if (tidy.empty()) return std::nullopt;
  return tidy;
}

std::vector<std::string> InstalledLanguages() {
  const Module& module = LoadModule();
  std::vector<std::string> languages;
  if (!module.loaded()) return languages;
  std::string lines = TakeText(module, module.languages());
  for (size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
    languages.push_back(lines.substr(start, end - start));
  }
  return languages;
}

}  // namespace quillon::plugins::recognition
