#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// Inside the program every text is UTF-8. Files are written in GB18030, which
// is byte-identical to GBK for every GBK character and can express every
// other character too, so files of the Windows original load unchanged.
//
// Reading and writing keep every byte: Utf8ToGb18030(Gb18030ToUtf8(b)) == b
// for any bytes b, so a file that is read and written back unchanged is
// the same file, and two texts that differ in their bytes stay different
// (bookmarks, variables, output).
//   - Byte 0x80 is the euro sign, as in the Windows code page 936, and the
//     euro sign is written as 0x80.
//   - A byte that starts no character, and each byte of a character that
//     would not be written back with the same bytes (GB18030 gives a few
//     characters two codes), becomes the private code point
//     kRawByteBase + byte, and that code point is written as the byte.
//     Bytes below 0x80 always stand for themselves.

// The private code points that stand for single bytes 0x80 to 0xFF: the
// last 128 of plane 16's private use area.
inline constexpr char32_t kRawByteBase = 0x10FF00;

// The byte a code point stands for, when it is one of those.
std::optional<unsigned char> RawByteOf(char32_t codepoint);

std::string Gb18030ToUtf8(std::string_view gb);

// Bytes that are not valid UTF-8 become "?", one per bad byte.
std::string Utf8ToGb18030(std::string_view utf8);

// The longest prefix of a GB18030 text that has at most max_bytes bytes and
// ends on a character boundary.
std::string_view CutGb18030(std::string_view gb, std::size_t max_bytes);

bool IsValidUtf8(std::string_view text);

// The code points of a UTF-8 text; a byte that starts no valid character
// becomes U+FFFD.
std::u32string Utf8ToUtf32(std::string_view utf8);

// Number of bytes the text takes in GB18030.
std::size_t Gb18030Length(std::string_view utf8);

// Decodes one UTF-8 character at text[i] and moves i past it; a byte that
// starts no valid character is taken alone and gives nothing.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& i);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codepoint);

}  // namespace quillon
