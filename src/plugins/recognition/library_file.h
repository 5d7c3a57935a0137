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
//   u8 kind = 3, text16 colour description (empty: automatic), u32 sample
//   count, then per sample: text (one character), u16 width and u16 height of
//   the glyph as it was cut (1 .. 1024), and its ink: width * height bits,
//   rows from the top, each byte's lowest bit first, the last byte padded
//   with 0. (Kind 1, coverage cells of a first version, is no longer read.)
// Engine library:
//   u8 kind = 2, text engine ("tesseract"), text language ("eng", "chi_sim",
//   "eng+chi_sim" ...), text16 character whitelist (empty: any),
//   u8 page segmentation mode.
namespace quillon::plugins::recognition {

inline constexpr uint16_t kMaxGlyphSide = 1024;

// One stored sample: a character and its ink as it was cut.
struct GlyphSample {
  std::string text;  // one character, UTF-8
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> ink;  // width * height, 1 for ink, rows from the top

  bool operator==(const GlyphSample&) const = default;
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
