#include "plugins/dm/font_library.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "core/rows/row_texts.h"
#include "core/text/ascii.h"
#include "core/text/encoding.h"
#include "core/text/file_io.h"

namespace quillon::plugins {
namespace {

constexpr std::string_view kHeader = "quillon-font 1";
constexpr const char* kHexDigits = "0123456789abcdef";

std::string Utf8Of(char32_t c) {
  std::string out;
  AppendUtf8(out, c);
  return out;
}

bool IsCodePoint(uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Characters written as "U+XXXX": the comment mark, blanks, controls, and
// whatever a reader could not see.
bool WrittenAsNumber(char32_t c) {
  return c == '#' || c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x3000 || c == 0xFEFF;
}

// The character field: one UTF-8 character, or "U+" and 4 to 6 hexadecimal
// digits.
std::optional<std::string> ReadCharacter(std::string_view field) {
  if (field.size() >= 6 && field.size() <= 8 && field.substr(0, 2) == "U+") {
    uint32_t value = 0;
    auto [end, error] = std::from_chars(field.data() + 2, field.data() + field.size(), value, 16);
    if (error != std::errc() || end != field.data() + field.size() || !IsCodePoint(value)) return std::nullopt;
    return Utf8Of(value);
  }
  if (!IsValidUtf8(field) || Utf8ToUtf32(field).size() != 1) return std::nullopt;
  return std::string(field);
}

std::string CharacterField(const std::string& character) {
  std::u32string code = Utf8ToUtf32(character);
  if (code.size() == 1 && !WrittenAsNumber(code[0])) return character;
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", code.empty() ? 0u : static_cast<unsigned>(code[0]));
  return number;
}

// "WxH" with both sides within the glyph's limits.
std::optional<std::pair<int32_t, int32_t>> ReadSize(std::string_view field) {
  size_t x = field.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  int32_t width = 0, height = 0;
  auto read = [](std::string_view digits, int32_t& value) {
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return !digits.empty() && error == std::errc() && end == digits.data() + digits.size() && value >= 1 &&
           value <= Glyph::kLargestSide;
  };
  if (!read(field.substr(0, x), width) || !read(field.substr(x + 1), height)) return std::nullopt;
  return std::pair{width, height};
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A line's fields, split at runs of blanks.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    if (end > at) fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

}  // namespace

Glyph::Glyph(std::string character, int32_t width, int32_t height)
    : character_(std::move(character)),
      width_(std::clamp(width, 1, kLargestSide)),
      height_(std::clamp(height, 1, kLargestSide)),
      bits_(static_cast<size_t>(words()) * static_cast<size_t>(height_), 0) {}

void Glyph::setInk(int32_t x, int32_t y) {
  bits_[static_cast<size_t>(y) * static_cast<size_t>(words()) + static_cast<size_t>(x / 64)] |= uint64_t{1} << (x % 64);
}

int32_t Glyph::inkCount() const {
  int32_t count = 0;
  for (uint64_t word : bits_) count += std::popcount(word);
  return count;
}

bool FontLibrary::add(Glyph glyph) {
  std::vector<size_t>& same = by_character_[glyph.character()];
  for (size_t index : same) {
    if (glyphs_[index] == glyph) return false;
  }
  same.push_back(glyphs_.size());
  glyphs_.push_back(std::move(glyph));
  return true;
}

std::vector<const Glyph*> FontLibrary::glyphsOf(std::string_view character) const {
  std::vector<const Glyph*> out;
  auto found = by_character_.find(std::string(character));
  if (found == by_character_.end()) return out;
  for (size_t index : found->second) out.push_back(&glyphs_[index]);
  return out;
}

std::vector<std::string> TextCharacters(std::string_view text) {
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    size_t end = at + 1;
    while (end < text.size() && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) ++end;
    std::string_view c = text.substr(at, end - at);
    if (c != " " && c != "\t" && c != "\r" && c != "\n" && c != "\xE3\x80\x80") out.emplace_back(c);
    at = end;
  }
  return out;
}

FontLibraryRead ReadFontLibrary(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::string_view> lines = Split(text, "\n");
  auto refuse = [](size_t line, const std::string& why) {
    return FontLibraryRead{std::nullopt, "line " + std::to_string(line + 1) + ": " + why};
  };
  if (TrimBlanks(lines[0]) != kHeader) {
    return refuse(0, "not a font library of this program (its first line reads \"" + std::string(kHeader) + "\")");
  }
  FontLibrary library;
  for (size_t n = 1; n < lines.size(); ++n) {
    std::string_view line = TrimBlanks(lines[n]);
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string_view> fields = Fields(line);
    if (fields.size() != 3) return refuse(n, "expected a character, its size WIDTHxHEIGHT and its bits");
    std::optional<std::string> character = ReadCharacter(fields[0]);
    if (!character) return refuse(n, "\"" + std::string(fields[0]) + "\" is not one character or U+XXXX");
    std::optional<std::pair<int32_t, int32_t>> size = ReadSize(fields[1]);
    if (!size) {
      return refuse(n, "\"" + std::string(fields[1]) + "\" is not a size from 1x1 to " +
                           std::to_string(Glyph::kLargestSide) + "x" + std::to_string(Glyph::kLargestSide));
    }
    auto [width, height] = *size;
    size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::string_view hex = fields[2];
    if (hex.size() != (pixels + 3) / 4) {
      return refuse(n, "a " + std::to_string(width) + "x" + std::to_string(height) + " glyph takes " +
                           std::to_string((pixels + 3) / 4) + " hexadecimal digits, not " + std::to_string(hex.size()));
    }
    Glyph glyph(std::move(*character), width, height);
    for (size_t digit = 0; digit < hex.size(); ++digit) {
      int value = HexValue(hex[digit]);
      if (value < 0) return refuse(n, "\"" + std::string(1, hex[digit]) + "\" is not a hexadecimal digit");
      for (int bit = 0; bit < 4; ++bit) {
        size_t pixel = digit * 4 + static_cast<size_t>(bit);
        if (pixel < pixels && (value >> (3 - bit)) & 1) {
          glyph.setInk(static_cast<int32_t>(pixel % static_cast<size_t>(width)),
                       static_cast<int32_t>(pixel / static_cast<size_t>(width)));
        }
      }
    }
    library.add(std::move(glyph));
  }
  return {std::move(library), {}};
}

std::string WriteFontLibrary(const FontLibrary& library) {
  std::string out = std::string(kHeader) + "\n";
  for (const Glyph& glyph : library.glyphs()) {
    out += CharacterField(glyph.character()) + " " + std::to_string(glyph.width()) + "x" +
           std::to_string(glyph.height()) + " ";
    int value = 0, bits = 0;
    for (int32_t y = 0; y < glyph.height(); ++y) {
      for (int32_t x = 0; x < glyph.width(); ++x) {
        value = value << 1 | (glyph.ink(x, y) ? 1 : 0);
        if (++bits == 4) {
          out += kHexDigits[value];
          value = bits = 0;
        }
      }
    }
    if (bits > 0) out += kHexDigits[value << (4 - bits)];
    out += '\n';
  }
  return out;
}

FontLibraryRead LoadFontLibrary(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {std::nullopt, path + ": no such file"};
  uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kLargestFontLibraryFile) return {std::nullopt, path + ": too large for a font library"};
  FileBytes bytes = ReadFileBytes(path);
  if (!bytes.bytes) return {std::nullopt, path + ": " + bytes.error};
  FontLibraryRead read = ReadFontLibrary(*bytes.bytes);
  if (!read.library) read.error = path + ": " + read.error;
  return read;
}

}  // namespace quillon::plugins
