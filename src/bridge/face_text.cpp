#include "bridge/face_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace glimmer {
namespace {

// Code points of UTF-8 text; a byte that starts no valid sequence stands
// for U+FFFD.
std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    char32_t code = length == 1 ? c : length == 2 ? (c & 0x1F) : length == 3 ? (c & 0x0F) : (c & 0x07);
    bool valid = length > 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next >> 6) != 2) valid = false;
      code = (code << 6) | (next & 0x3F);
    }
    if (!valid) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(code);
    i += static_cast<size_t>(length);
  }
  return out;
}

// FreeType and fontconfig with the faces opened so far, used under one
// lock: neither a FreeType library nor a face may be used by two threads.
struct Fonts {
  std::mutex mutex;
  FT_Library library = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> faces;  // by file and index
};

Fonts& TheFonts() {
  static Fonts* fonts = [] {
    auto* f = new Fonts;
    if (FT_Init_FreeType(&f->library) != 0) f->library = nullptr;
    return f;
  }();
  return *fonts;
}

struct Match {
  std::string file;
  int index = 0;
};

// The installed face that best fits the family, the slant and the
// characters of the text.
Match FindFace(const std::string& family, bool italic, const std::vector<char32_t>& text) {
  if (!FcInit()) throw std::runtime_error("fontconfig cannot start");
  FcPattern* pattern = FcPatternCreate();
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcCharSet* characters = FcCharSetCreate();
  for (char32_t c : text) {
    if (c > ' ') FcCharSetAddChar(characters, c);
  }
  FcPatternAddCharSet(pattern, FC_CHARSET, characters);
  FcCharSetDestroy(characters);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) throw std::runtime_error("no font installed");
  Match match;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) match.file = reinterpret_cast<char*>(file);
  if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) match.index = index;
  FcPatternDestroy(found);
  if (match.file.empty()) throw std::runtime_error("no font file");
  return match;
}

FT_Face OpenFace(Fonts& fonts, const Match& match) {
  auto key = std::make_pair(match.file, match.index);
  auto it = fonts.faces.find(key);
  if (it != fonts.faces.end()) return it->second;
  FT_Face face = nullptr;
  if (FT_New_Face(fonts.library, match.file.c_str(), match.index, &face) != 0) {
    throw std::runtime_error("the font " + match.file + " cannot be opened");
  }
  fonts.faces.emplace(key, face);
  return face;
}

std::vector<std::vector<char32_t>> Lines(const std::vector<char32_t>& text) {
  std::vector<std::vector<char32_t>> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' || text[i] == '\r') {
      lines.emplace_back();
    } else {
      lines.back().push_back(text[i]);
    }
  }
  return lines;
}

}  // namespace

void DrawFaceText(cv::Mat& image, const std::string& text, cv::Point origin, const cv::Scalar& colour,
                  const FaceTextStyle& style) {
  if (style.height <= 0 || style.height > 4096) throw std::invalid_argument("font height outside 1 to 4096 pixels");
  std::vector<char32_t> code_points = CodePoints(text);
  Match match = FindFace(style.face, style.italic, code_points);

  Fonts& fonts = TheFonts();
  std::lock_guard lock(fonts.mutex);
  if (!fonts.library) throw std::runtime_error("FreeType cannot start");
  FT_Face face = OpenFace(fonts, match);
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(style.height)) != 0) {
    throw std::runtime_error("the font has no size of that height");
  }
  // An upright face asked for italic leans by a fifth of the height.
  bool upright = (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
  FT_Matrix shear{0x10000, style.italic && upright ? 0x3333 : 0, 0, 0x10000};
  FT_Set_Transform(face, &shear, nullptr);

  const FT_Size_Metrics& metrics = face->size->metrics;
  long ascender = metrics.ascender >> 6;
  long line_height = metrics.height >> 6;
  if (line_height <= 0) line_height = style.height;
  uchar bgr[3] = {cv::saturate_cast<uchar>(colour[0]), cv::saturate_cast<uchar>(colour[1]),
                  cv::saturate_cast<uchar>(colour[2])};
  const int channels = image.channels();
  auto put = [&](long x, long y) {
    if (x < 0 || y < 0 || x >= image.cols || y >= image.rows) return;
    uchar* at = image.ptr(static_cast<int>(y)) + x * channels;
    for (int c = 0; c < channels; ++c) at[c] = bgr[c];
  };

  std::vector<std::vector<char32_t>> lines = Lines(code_points);
  for (size_t line = 0; line < lines.size(); ++line) {
    long baseline = origin.y + static_cast<long>(line) * line_height + ascender;
    long pen = origin.x;
    for (char32_t c : lines[line]) {
      if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
      const FT_GlyphSlot glyph = face->glyph;
      const FT_Bitmap& bitmap = glyph->bitmap;
      long left = pen + glyph->bitmap_left, top = baseline - glyph->bitmap_top;
      pen += glyph->advance.x >> 6;
      bool outside = left >= image.cols || top >= image.rows || left + static_cast<long>(bitmap.width) <= 0 ||
                     top + static_cast<long>(bitmap.rows) <= 0;
      if (outside) continue;
      for (unsigned row = 0; row < bitmap.rows; ++row) {
        const unsigned char* bits = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        for (unsigned column = 0; column < bitmap.width; ++column) {
          bool lit = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (bits[column / 8] >> (7 - column % 8)) & 1
                                                             : bits[column] >= 128;
          if (lit) put(left + column, top + row);
        }
      }
    }
    if (style.underline) {
      long position = baseline - FT_MulFix(face->underline_position, metrics.y_scale) / 64;
      long thickness = std::max<long>(1, FT_MulFix(face->underline_thickness, metrics.y_scale) / 64);
      for (long y = std::max(position, 0L); y < std::min(position + thickness, static_cast<long>(image.rows)); ++y) {
        for (long x = std::max(static_cast<long>(origin.x), 0L); x < std::min(pen, static_cast<long>(image.cols)); ++x) {
          put(x, y);
        }
      }
    }
  }
}

}  // namespace glimmer
