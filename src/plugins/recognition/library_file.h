#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plugins/recognition/sealed_container.h"

// What a recognition library holds, and its file: the contents below,
// sealed with the library's password (sealed_container.h). All numbers are
// little-endian; a text is its length (1 byte, or 2 where marked) followed by
// its UTF-8 bytes.
//
// Glyph library:
//   u8 kind = 1, u8 cell size C, text16 colour description (empty: automatic),
//   u32 sample count, then per sample: text (one character), u16 width and
//   u16 height of the glyph as it was cut, C*C bytes of ink coverage
//   (0 none .. 255 full), rows from the top.
// Engine library:
//   u8 kind = 2, text engine ("tesseract"), text language ("eng", "chi_sim",
//   "eng+chi_sim" ...), text16 character whitelist (empty: any),
//   u8 page segmentation mode.
namespace quillon::plugins::recognition {

inline constexpr int kCellSize = 16;
inline constexpr size_t kCellBytes = kCellSize * kCellSize;

// One stored sample: a character and the shape it had.
struct GlyphSample {
  std::string text;  // one character, UTF-8
  uint16_t width = 0;
  uint16_t height = 0;
  std::string cell;  // kCellBytes of coverage
};

struct GlyphLibrary {
  std::string colours;  // colour description of the ink; empty for the automatic threshold
  std::vector<GlyphSample> samples;
};

struct EngineLibrary {
  static constexpr std::string_view kTesseract = "tesseract";
  std::string engine{kTesseract};
  std::string language = "eng";
  std::string whitelist;
  uint8_t page_mode = 7;  // Tesseract's page segmentation mode: 7 is one line of text
};

using Library = std::variant<GlyphLibrary, EngineLibrary>;

std::string EncodeLibrary(const Library& library);
// Nothing for contents that break any rule above, carry bytes after their
// end, or name another engine.
std::optional<Library> DecodeLibrary(std::string_view contents);

// The file's bytes sealed with the password; nothing when sealing fails.
std::optional<std::string> SealLibrary(const Library& library, std::string_view password,
                                       uint32_t iterations = kDefaultIterations);
// The library in a file's bytes; nothing for a wrong password or a damaged
// or foreign file.
std::optional<Library> OpenLibrary(std::string_view file_bytes, std::string_view password);

}  // namespace quillon::plugins::recognition
