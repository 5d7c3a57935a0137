#include "core/rows/params.h"

#include <limits>

namespace quillon {

int32_t ParseInt(std::string_view text) {
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && blank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate as a negative number so that INT32_MIN itself fits.
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 - (text[i] - '0');
    if (value < kMin) {
      return negative ? static_cast<int32_t>(kMin) : static_cast<int32_t>(kMax);
    }
  }
  if (negative) return static_cast<int32_t>(value);
  return static_cast<int32_t>(-value > kMax ? kMax : -value);
}

std::string TextBetween(std::string_view text, std::string_view start, std::string_view end) {
  size_t from = text.find(start);
  if (from == std::string_view::npos) return {};
  from += start.size();
  size_t to = text.find(end, from);
  if (to == std::string_view::npos) return {};
  return std::string(text.substr(from, to - from));
}

std::string TextBetweenLast(std::string_view text, std::string_view start, std::string_view end) {
  size_t to = text.rfind(end);
  if (to == std::string_view::npos || to < start.size()) return {};
  size_t from = text.rfind(start, to - start.size());
  if (from == std::string_view::npos) return {};
  from += start.size();
  return std::string(text.substr(from, to - from));
}

}  // namespace quillon
