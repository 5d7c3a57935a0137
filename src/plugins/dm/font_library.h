#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Font libraries of our Dm component: the shapes of characters as they
// stand on the screen, one glyph per character drawn, in the text format
// docs/font-library.md describes for users.
namespace quillon::plugins {

// The shape of one character: a box of width x height pixels, each ink or
// not. Glyphs made together share the height of their line, so the glyphs
// of one text stand with their tops on one row.
class Glyph {
 public:
  static constexpr int32_t kLargestSide = 256;

  Glyph() = default;
  // An empty box; sides are kept within 1 to kLargestSide.
  Glyph(std::string character, int32_t width, int32_t height);

  const std::string& character() const { return character_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // 64-bit words a row takes: column x is bit x % 64 of word x / 64.
  int32_t words() const { return (width_ + 63) / 64; }
  const uint64_t* row(int32_t y) const { return bits_.data() + static_cast<size_t>(y) * static_cast<size_t>(words()); }

  bool ink(int32_t x, int32_t y) const { return (row(y)[x / 64] >> (x % 64)) & 1; }
  void setInk(int32_t x, int32_t y);
  int32_t inkCount() const;

  bool operator==(const Glyph&) const = default;

 private:
  std::string character_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint64_t> bits_;
};

class FontLibrary {
 public:
  // Adds a glyph; a glyph equal to one the library has already is left out.
  // True when it was added.
  bool add(Glyph glyph);

  const std::vector<Glyph>& glyphs() const { return glyphs_; }
  // The glyphs of one character, in the order they were added.
  std::vector<const Glyph*> glyphsOf(std::string_view character) const;

 private:
  std::vector<Glyph> glyphs_;
  std::unordered_map<std::string, std::vector<size_t>> by_character_;
};

// The characters of a text one by one, as glyphs are named, with the
// blanks between words left out.
std::vector<std::string> TextCharacters(std::string_view text);

// What reading a library file gives: the library, or why not ("line 3:
// ...").
struct FontLibraryRead {
  std::optional<FontLibrary> library;
  std::string error;
};

// Files larger than this are refused before they are read.
inline constexpr size_t kLargestFontLibraryFile = 64u << 20;

// The library in the text of a library file. Any line that is not what the
// format allows refuses the whole file, with the line's number.
FontLibraryRead ReadFontLibrary(std::string_view text);
// The text of a library file holding the library's glyphs in order.
std::string WriteFontLibrary(const FontLibrary& library);

// Reads a library file.
FontLibraryRead LoadFontLibrary(const std::string& path);

}  // namespace quillon::plugins
