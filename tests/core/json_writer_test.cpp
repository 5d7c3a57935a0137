#include "core/text/json_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

std::string Written(const std::function<void(JsonWriter&)>& write) {
  std::string out;
  {
    JsonWriter json([&](std::string_view piece) {
      out += piece;
      return true;
    });
    write(json);
  }
  return out;
}

TEST(JsonWriter, NestsAndSeparatesValues) {
  EXPECT_EQ(Written([](JsonWriter& json) {
              json.beginObject().key("a").value(1).key("b").beginArray().value("x").value(true).null();
              json.beginObject().endObject().beginArray().endArray().endArray().key("c").value(0.5).endObject();
            }),
            R"({"a":1,"b":["x",true,null,{},[]],"c":0.5})");
}

// Every text comes out as a JSON string a reader takes back unchanged:
// quotes, backslashes and control characters escaped, characters as they
// are, and bytes that start no character as U+FFFD.
TEST(JsonWriter, TextsAreValidJsonStrings) {
  struct {
    std::string text, json;
  } cases[] = {
      {"plain", R"("plain")"},
      {"q\"b\\", R"("q\"b\\")"},
      {"\t\n\r\x01\x1f", R"("\t\n\r\u0001\u001f")"},
      {"你好", "\"你好\""},
      {std::string("a\xFF") + "b\xE4\xBD", "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Written([&](JsonWriter& json) { json.value(c.text); }), c.json);
  }
}

TEST(JsonWriter, StopsWhenTheSinkRefuses) {
  int pieces = 0;
  JsonWriter json([&](std::string_view) { return ++pieces > 1 ? false : true; });
  json.beginArray();
  for (int i = 0; i < 100000; ++i) json.value("some text to fill the pieces");
  json.endArray();
  EXPECT_FALSE(json.flush());
  EXPECT_FALSE(json.ok());
  EXPECT_EQ(pieces, 2);
}

}  // namespace
}  // namespace quillon
