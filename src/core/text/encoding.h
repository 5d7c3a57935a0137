#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillon {

// Inside the program every text is UTF-8. Files are written in GB18030, which
// is byte-identical to GBK for every GBK character and can express every
// other character too, so files of the Windows original load unchanged.

// Bytes that are not valid GB18030 become U+FFFD, one per bad byte; a
// character cut short at the end becomes one U+FFFD.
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

}  // namespace quillon
