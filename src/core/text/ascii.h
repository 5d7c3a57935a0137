#pragma once

#include <string>
#include <string_view>

namespace quillon {

// Case-insensitive comparisons of this program fold the ASCII letters only.
// Texts are UTF-8, whose multi-byte sequences never contain ASCII bytes, so
// a two-byte character is always compared whole.
char AsciiLower(char c);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);

// Removes leading and trailing ASCII white space (blank, tab, CR, LF, VT, FF).
std::string_view TrimBlanks(std::string_view text);

}  // namespace quillon
