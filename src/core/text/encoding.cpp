#include "core/text/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <stdexcept>

namespace quillon {
namespace {

bool IsAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

// One iconv descriptor per direction and thread: descriptors keep shift
// state and must not be shared between threads.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the whole input; a byte that cannot be converted is replaced
  // by `replacement` and skipped.
  std::string convert(std::string_view in, std::string_view replacement) {
    std::string out;
    out.reserve(in.size() * 3 / 2 + 8);
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buffer[4096];
    while (src_left > 0) {
      char* dst = buffer;
      size_t dst_left = sizeof buffer;
      size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (rc != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      if (errno == EILSEQ) {
        out.append(replacement);
        ++src;
        --src_left;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      } else {  // EINVAL: an incomplete sequence at the very end
        out.append(replacement);
        src_left = 0;
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
};

Converter& FromGb18030() {
  thread_local Converter converter("UTF-8", "GB18030");
  return converter;
}

Converter& ToGb18030() {
  thread_local Converter converter("GB18030", "UTF-8");
  return converter;
}

// Length of the GB18030 character that starts at text[i], or 1 for a byte
// that starts no valid character.
std::size_t CharLength(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x81 || lead == 0xFF || i + 1 >= text.size()) return 1;
  unsigned char second = byte(i + 1);
  if (second >= 0x30 && second <= 0x39) {
    if (i + 3 < text.size() && byte(i + 2) >= 0x81 && byte(i + 2) <= 0xFE &&
        byte(i + 3) >= 0x30 && byte(i + 3) <= 0x39) {
      return 4;
    }
    return 1;
  }
  if (second >= 0x40 && second <= 0xFE && second != 0x7F) return 2;
  return 1;
}

}  // namespace

std::string Gb18030ToUtf8(std::string_view gb) {
  if (IsAscii(gb)) return std::string(gb);
  return FromGb18030().convert(gb, "\xEF\xBF\xBD");
}

std::string Utf8ToGb18030(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return ToGb18030().convert(utf8, "?");
}

std::string_view CutGb18030(std::string_view gb, std::size_t max_bytes) {
  if (gb.size() <= max_bytes) return gb;
  std::size_t end = 0;
  while (end < gb.size()) {
    std::size_t next = end + CharLength(gb, end);
    if (next > max_bytes) break;
    end = next;
  }
  return gb.substr(0, end);
}

namespace {

// The code point of the UTF-8 character at text[i] and its length; nothing
// for a byte that starts no valid character (overlong forms and surrogates
// included).
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t i, std::size_t& length) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  char32_t min;
  length = 1;
  if (c < 0x80) return c;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (i + length > text.size()) return std::nullopt;
  char32_t code = c & (0x3F >> (length - 1));
  for (std::size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return code;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0, length = 1;
  while (i < text.size()) {
    if (!DecodeUtf8(text, i, length)) return false;
    i += length;
  }
  return true;
}

std::u32string Utf8ToUtf32(std::string_view utf8) {
  std::u32string out;
  std::size_t i = 0, length = 1;
  while (i < utf8.size()) {
    std::optional<char32_t> code = DecodeUtf8(utf8, i, length);
    out += code.value_or(U'\uFFFD');
    i += code ? length : 1;
  }
  return out;
}

std::size_t Gb18030Length(std::string_view utf8) {
  if (IsAscii(utf8)) return utf8.size();
  return Utf8ToGb18030(utf8).size();
}

}  // namespace quillon
