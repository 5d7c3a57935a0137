// Any bytes as a font library file: reading never crashes and never reads
// past the text; a library it accepts writes out to a text that reads back
// to the same glyphs; and finding a text with it in a small ink image
// stays inside the image.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugins/dm/font_library.h"
#include "plugins/dm/text_search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillon;
  using namespace quillon::plugins;
  std::string_view file(reinterpret_cast<const char*>(data), size);
  FontLibraryRead read = ReadFontLibrary(file);
  if (!read.library) {
    if (read.error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  FontLibraryRead again = ReadFontLibrary(WriteFontLibrary(*read.library));
  if (!again.library || again.library->glyphs() != read.library->glyphs()) std::abort();

  // The library's own characters looked for in an image drawn from the
  // input's bytes.
  InkImage image(70, 9);
  for (size_t i = 0; i < size && i < 70 * 9; ++i) {
    if (data[i] & 1) image.setInk(static_cast<int32_t>(i % 70), static_cast<int32_t>(i / 70));
  }
  std::string characters;
  for (const Glyph& glyph : read.library->glyphs()) characters += glyph.character();
  std::string text_to_find = characters.substr(0, 16) + "|" + characters.substr(0, 1);
  vision::SearchResult found = FindText(image, *read.library, text_to_find, 0.7);
  if (found.found() && (found.x < 0 || found.x >= 70 || found.y < 0 || found.y >= 9)) std::abort();
  return 0;
}
