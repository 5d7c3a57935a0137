#include "core/text/json_writer.h"

#include <cmath>
#include <cstdio>

#include "core/text/encoding.h"

namespace quillon {
namespace {

constexpr size_t kPiece = size_t{1} << 16;

}  // namespace

void JsonWriter::separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) buffer_ += ',';
    first_.back() = false;
  }
}

void JsonWriter::open(char bracket) {
  separate();
  buffer_ += bracket;
  first_.push_back(true);
}

void JsonWriter::close(char bracket) {
  buffer_ += bracket;
  if (!first_.empty()) first_.pop_back();
  if (buffer_.size() >= kPiece) flush();
}

JsonWriter& JsonWriter::beginObject() {
  open('{');
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  close('}');
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  open('[');
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  close(']');
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  text(name);
  buffer_ += ':';
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view value) {
  separate();
  text(value);
  if (buffer_.size() >= kPiece) flush();
  return *this;
}

JsonWriter& JsonWriter::value(int64_t number) {
  separate();
  buffer_ += std::to_string(number);
  return *this;
}

JsonWriter& JsonWriter::value(double number) {
  separate();
  if (!std::isfinite(number)) {
    buffer_ += "null";  // JSON has no infinities
    return *this;
  }
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.17g", number);
  buffer_ += digits;
  return *this;
}

JsonWriter& JsonWriter::value(bool truth) {
  separate();
  buffer_ += truth ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  buffer_ += "null";
  return *this;
}

void JsonWriter::text(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  buffer_ += '"';
  size_t i = 0;
  while (i < text.size()) {
    size_t at = i;
    std::optional<char32_t> c = NextUtf8(text, i);
    if (!c) {
      buffer_ += "\xEF\xBF\xBD";  // U+FFFD for a byte that starts no character
      if (i == at) ++i;
      continue;
    }
    switch (*c) {
      case '"': buffer_ += "\\\""; break;
      case '\\': buffer_ += "\\\\"; break;
      case '\n': buffer_ += "\\n"; break;
      case '\r': buffer_ += "\\r"; break;
      case '\t': buffer_ += "\\t"; break;
      default:
        if (*c < 0x20) {
          buffer_ += "\\u00";
          buffer_ += kHex[*c >> 4];
          buffer_ += kHex[*c & 15];
        } else {
          buffer_.append(text.substr(at, i - at));
        }
    }
  }
  buffer_ += '"';
}

bool JsonWriter::flush() {
  if (ok_ && !buffer_.empty()) ok_ = sink_(buffer_);
  buffer_.clear();
  return ok_;
}

}  // namespace quillon
