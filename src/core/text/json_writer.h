#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// Writes one JSON document as it goes, a piece at a time to `sink`, so that
// a document of any size is never held whole. Texts are written as UTF-8;
// what is not valid UTF-8 becomes U+FFFD. Keys and values come in the order
// the document has them; the writer puts the commas.
class JsonWriter {
 public:
  // `sink` takes each piece written; false stops the writing (ok() then
  // says so).
  explicit JsonWriter(std::function<bool(std::string_view piece)> sink) : sink_(std::move(sink)) {}
  ~JsonWriter() { flush(); }
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view name);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(int64_t number);
  JsonWriter& value(int32_t number) { return value(static_cast<int64_t>(number)); }
  JsonWriter& value(double number);
  JsonWriter& value(bool truth);
  JsonWriter& null();

  // Hands on what is kept back; false once the sink refused a piece.
  bool flush();
  bool ok() const { return ok_; }

 private:
  void separate();
  void open(char bracket);
  void close(char bracket);
  void text(std::string_view text);

  std::function<bool(std::string_view)> sink_;
  std::string buffer_;
  std::vector<bool> first_;  // per open object or array: nothing in it yet
  bool after_key_ = false;
  bool ok_ = true;
};

}  // namespace quillon
