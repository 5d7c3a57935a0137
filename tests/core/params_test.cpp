#include "core/rows/params.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(ParseInt, ReadsTheLeadingNumber) {
  struct {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"12abc", 12},
      {"3.9", 3},
      {"2.5", 2},
      {" -7", -7},
      {"\t+42", 42},
      {"- 5", 0},
      {"--5", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-2147483649", -2147483647 - 1},
      {"-99999999999999999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseInt(c.text), c.expected);
  }
}

TEST(TextBetween, TakesActionTextsApart) {
  struct {
    const char* text;
    const char* start;
    const char* end;
    const char* expected;
  } cases[] = {
      {"鼠标:右键双击;偏移:-4,12;", "偏移:", ",", "-4"},
      {"鼠标:右键双击;偏移:-4,12;", ",", ";", "12"},
      {"鼠标:右键双击;偏移:-4,12;", "鼠标:", ";", "右键双击"},
      {"书签:end", "鼠标:", ";", ""},
      {"{a1}{b2}", "{", "}", "a1"},
      {"a{b", "{", "}", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextBetween(c.text, c.start, c.end), c.expected);
  }
}

TEST(TextBetweenLast, TakesTheLastPair) {
  EXPECT_EQ(TextBetweenLast("{a1}{b2}", "{", "}"), "b2");
  EXPECT_EQ(TextBetweenLast("{a1}{b2}x", "{", "}"), "b2");
  EXPECT_EQ(TextBetweenLast("{a1", "{", "}"), "");
  EXPECT_EQ(TextBetweenLast("a1}", "{", "}"), "");
  EXPECT_EQ(TextBetweenLast("}{", "{", "}"), "");
  EXPECT_EQ(TextBetweenLast("<<x>>", "<<", ">>"), "x");
}

}  // namespace
}  // namespace quillon
