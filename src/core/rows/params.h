#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

// Reads a number the lenient way every parameter is read: leading white
// space, an optional sign, then the longest run of decimal digits. No digits
// give 0; a number beyond the 32-bit range gives the nearest 32-bit value.
int32_t ParseInt(std::string_view text);

// The text strictly between the first start marker and the first end marker
// after it; empty when either is missing.
std::string TextBetween(std::string_view text, std::string_view start, std::string_view end);

// The text strictly between the last end marker and the last start marker
// before it; empty when either is missing.
std::string TextBetweenLast(std::string_view text, std::string_view start, std::string_view end);

}  // namespace quillon
