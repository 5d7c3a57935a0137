#include "core/text/encoding.h"

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <vector>

namespace quillon {
namespace {

constexpr char32_t kEuro = 0x20AC;
constexpr unsigned char kEuroByte = 0x80;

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

  // Converts the whole input, appending to `out`; false (with `out` cut
  // back) when any of it cannot be converted.
  bool convert(std::string_view in, std::string& out) {
    size_t start = out.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char buffer[4096];
    while (src_left > 0) {
      char* dst = buffer;
      size_t dst_left = sizeof buffer;
      size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
        out.resize(start);
        return false;
      }
    }
    return true;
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

bool IsRawByte(char32_t c) { return c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF; }

// Code points that are not written with the converter's bytes.
bool IsSpecial(char32_t c) { return c == kEuro || IsRawByte(c); }

// Length of the GB18030 character that starts at text[i] by the shape of
// its bytes, or 1 for a byte that starts no character.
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

void AppendRawByte(std::string& out, unsigned char byte) {
  if (byte < 0x80) {
    out.push_back(static_cast<char>(byte));
  } else if (byte == kEuroByte) {
    AppendUtf8(out, kEuro);
  } else {
    AppendUtf8(out, kRawByteBase + byte);
  }
}

// The code point of one whole GB18030 character, when the converter reads
// it as one and writes it back with the same bytes.
std::optional<std::string> RoundTrippingCharacter(std::string_view gb) {
  std::string utf8;
  if (!FromGb18030().convert(gb, utf8)) return std::nullopt;
  std::size_t i = 0;
  std::optional<char32_t> c = NextUtf8(utf8, i);
  if (!c || i != utf8.size() || IsSpecial(*c)) return std::nullopt;
  std::string back;
  if (!ToGb18030().convert(utf8, back) || back != gb) return std::nullopt;
  return utf8;
}

// The two-byte characters, looked up instead of converted one by one: a
// script holds millions of them. Built once from the converter itself, so
// a lookup gives exactly what converting gives.
struct TwoByteTables {
  // Code point of lead byte 0x81..0xFE and second byte 0x40..0xFE, or 0
  // when that character does not come back with the same bytes.
  std::vector<char32_t> decode = std::vector<char32_t>(126 * 191, 0);
  // The two bytes (lead << 8 | second) of a code point below 0x10000 that
  // is written with two bytes, or 0.
  std::vector<uint16_t> encode = std::vector<uint16_t>(0x10000, 0);

  TwoByteTables() {
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
      for (unsigned second = 0x40; second <= 0xFE; ++second) {
        if (second == 0x7F) continue;
        const char gb[2] = {static_cast<char>(lead), static_cast<char>(second)};
        std::optional<std::string> utf8 = RoundTrippingCharacter(std::string_view(gb, 2));
        if (!utf8) continue;
        std::size_t i = 0;
        char32_t c = *NextUtf8(*utf8, i);
        decode[(lead - 0x81) * 191 + (second - 0x40)] = c;
        if (c < 0x10000) encode[c] = static_cast<uint16_t>(lead << 8 | second);
      }
    }
  }
};

const TwoByteTables& Tables() {
  static const TwoByteTables tables;
  return tables;
}

}  // namespace

std::optional<unsigned char> RawByteOf(char32_t codepoint) {
  if (!IsRawByte(codepoint)) return std::nullopt;
  return static_cast<unsigned char>(codepoint - kRawByteBase);
}

std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  std::size_t length;
  char32_t min;
  if (c < 0x80) {
    ++i;
    return c;
  } else if (c >= 0xC2 && c <= 0xDF) {
    length = 2, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4, min = 0x10000;
  } else {
    ++i;
    return std::nullopt;
  }
  if (i + length > text.size()) {
    ++i;
    return std::nullopt;
  }
  char32_t code = c & (0x3F >> (length - 1));
  for (std::size_t k = 1; k < length; ++k) {
    unsigned char next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return std::nullopt;
    }
    code = (code << 6) | (next & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++i;
    return std::nullopt;
  }
  i += length;
  return code;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string Gb18030ToUtf8(std::string_view gb) {
  if (IsAscii(gb)) return std::string(gb);
  // Character by character: each that round-trips is kept, every other
  // byte is kept as itself.
  const TwoByteTables& tables = Tables();
  std::string out;
  out.reserve(gb.size() * 3 / 2 + 4);
  std::size_t i = 0;
  while (i < gb.size()) {
    unsigned char lead = static_cast<unsigned char>(gb[i]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    std::size_t length = CharLength(gb, i);
    if (length == 2) {
      char32_t c = tables.decode[(lead - 0x81) * 191 + (static_cast<unsigned char>(gb[i + 1]) - 0x40)];
      if (c != 0) {
        AppendUtf8(out, c);
      } else {
        AppendRawByte(out, lead);
        AppendRawByte(out, static_cast<unsigned char>(gb[i + 1]));
      }
    } else if (std::optional<std::string> character =
                   length > 1 ? RoundTrippingCharacter(gb.substr(i, length)) : std::nullopt) {
      out += *character;
    } else {
      for (std::size_t k = 0; k < length; ++k) AppendRawByte(out, static_cast<unsigned char>(gb[i + k]));
    }
    i += length;
  }
  return out;
}

std::string Utf8ToGb18030(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::string out;
  out.reserve(utf8.size());
  // Runs of ordinary characters go to the converter in one piece.
  std::size_t run = 0;
  auto flush = [&](std::size_t end) {
    if (end <= run) return;
    std::string_view piece = utf8.substr(run, end - run);
    if (IsAscii(piece)) {
      out.append(piece);
      return;
    }
    if (ToGb18030().convert(piece, out)) return;
    // GB18030 writes every character; should the converter refuse one
    // anyway, that one becomes "?".
    for (std::size_t k = run; k < end;) {
      std::size_t from = k;
      NextUtf8(utf8, k);
      if (!ToGb18030().convert(utf8.substr(from, k - from), out)) out.push_back('?');
    }
  };
  const TwoByteTables& tables = Tables();
  std::size_t i = 0;
  while (i < utf8.size()) {
    std::size_t at = i;
    std::optional<char32_t> c = NextUtf8(utf8, i);
    if (c && *c < 0x80) continue;
    if (c && *c < 0x10000 && tables.encode[*c] != 0) {
      // A two-byte character: written from the table.
      flush(at);
      out.push_back(static_cast<char>(tables.encode[*c] >> 8));
      out.push_back(static_cast<char>(tables.encode[*c] & 0xFF));
      run = i;
      continue;
    }
    if (c && !IsSpecial(*c)) continue;
    flush(at);
    if (!c) {
      out.push_back('?');
    } else if (*c == kEuro) {
      out.push_back(static_cast<char>(kEuroByte));
    } else {
      out.push_back(static_cast<char>(*RawByteOf(*c)));
    }
    run = i;
  }
  flush(utf8.size());
  return out;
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

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!NextUtf8(text, i)) return false;
  }
  return true;
}

std::u32string Utf8ToUtf32(std::string_view utf8) {
  std::u32string out;
  std::size_t i = 0;
  while (i < utf8.size()) out += NextUtf8(utf8, i).value_or(U'\uFFFD');
  return out;
}

std::size_t Gb18030Length(std::string_view utf8) {
  if (IsAscii(utf8)) return utf8.size();
  return Utf8ToGb18030(utf8).size();
}

}  // namespace quillon
