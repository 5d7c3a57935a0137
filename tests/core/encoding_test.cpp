#include "core/text/encoding.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(Encoding, ChineseTextUsesGbkBytes) {
  EXPECT_EQ(Utf8ToGb18030("等待"), "\xB5\xC8\xB4\xFD");
  EXPECT_EQ(Utf8ToGb18030("毫秒"), "\xBA\xC1\xC3\xEB");
  EXPECT_EQ(Gb18030ToUtf8("\xB5\xC8\xB4\xFD"), "等待");
}

TEST(Encoding, EveryCharacterRoundTrips) {
  // ASCII, GBK, a character outside GBK (four bytes in GB18030) and an emoji.
  for (std::string text : {"abc 123", "鼠标:左键单击;偏移:5,-3;", "€㐀", "😀x", ""}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Gb18030ToUtf8(Utf8ToGb18030(text)), text);
  }
  EXPECT_EQ(Utf8ToGb18030("😀").size(), 4u);
}

TEST(Encoding, BadBytesAreReplacedNotDropped) {
  EXPECT_EQ(Gb18030ToUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(Gb18030ToUtf8("ab\xB5"), "ab\xEF\xBF\xBD");  // a lead byte cut off at the end
  EXPECT_EQ(Utf8ToGb18030("a\xC3"), "a?");
  EXPECT_EQ(Utf8ToGb18030("\xFF\xFE" "z"), "??z");
}

TEST(Encoding, CodePointsOfUtf8) {
  EXPECT_EQ(Utf8ToUtf32("a中😀"), U"a中😀");
  // Bad bytes, an overlong form and a character cut off at the end: one
  // replacement each, nothing dropped.
  EXPECT_EQ(Utf8ToUtf32("x\xFF\xC0\x80y\xE4\xB8"), U"x\uFFFD\uFFFD\uFFFDy\uFFFD\uFFFD");
}

TEST(Encoding, CutNeverSplitsACharacter) {
  struct Case {
    std::string gb;
    size_t max;
    size_t expected;
  } cases[] = {
      {"abc", 5, 3},
      {"abc", 2, 2},
      {Utf8ToGb18030("中中"), 3, 2},
      {Utf8ToGb18030("中中"), 4, 4},
      {Utf8ToGb18030("a😀"), 4, 1},
      {Utf8ToGb18030("a😀"), 5, 5},
      {std::string(258, 'x') + Utf8ToGb18030("中"), 259, 258},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max);
    EXPECT_EQ(CutGb18030(c.gb, c.max).size(), c.expected);
  }
}

}  // namespace
}  // namespace quillon
