#include "core/text/encoding.h"

#include <gtest/gtest.h>

#include <random>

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

// The private code point a byte that reads as no character stands for.
std::string Raw(unsigned char byte) {
  std::string out;
  AppendUtf8(out, kRawByteBase + byte);
  return out;
}

TEST(Encoding, EveryByteIsKept) {
  struct Case {
    const char* name;
    std::string gb;
    std::string text;
  } cases[] = {
      {"a lead byte whose character breaks off", "x\x81\x30y", "x" + Raw(0x81) + "0y"},
      {"0x80 is the euro sign of code page 936", "1\x80", "1€"},
      {"0xFF starts nothing", "a\xFF" "b", "a" + Raw(0xFF) + "b"},
      {"a lead byte at the very end", "ab\xB5", "ab" + Raw(0xB5)},
      {"a second byte that fits no lead", "\xB5\x7F", Raw(0xB5) + "\x7F"},
      {"a two-byte character", "\xA8\xBC", "\xE1\xB8\xBF"},
      {"the other code of a character read as FE 76", "\x96\x30\xBA\x35",
       Raw(0x96) + "0" + Raw(0xBA) + "5"},
      {"FE 76 itself", "\xFE\x76", "\xF0\xA2\xA6\x8F"},
      {"GB18030's own euro code, not the one written", "\xA2\xE3", Raw(0xA2) + Raw(0xE3)},
      {"a four-byte code of a private byte point", "\xE3\x32\x8D\x38", Raw(0xE3) + "2" + Raw(0x8D) + "8"},
      {"a four-byte code beyond the last character", "\xFE\x39\xFE\x39", Raw(0xFE) + "9" + Raw(0xFE) + "9"},
      {"text around bad bytes", "\xB5\xC8\xFF\xB4\xFD", "等" + Raw(0xFF) + "待"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Gb18030ToUtf8(c.gb), c.text);
    EXPECT_EQ(Utf8ToGb18030(c.text), c.gb);
  }
  // Two names that differ only in bytes that read as no character stay
  // different.
  EXPECT_NE(Gb18030ToUtf8("\x81x"), Gb18030ToUtf8("\x82x"));
  EXPECT_EQ(Utf8ToGb18030("€"), "\x80");
}

TEST(Encoding, AnyBytesComeBackAsTheyWere) {
  std::mt19937 random(7);
  for (int round = 0; round < 20000; ++round) {
    std::string gb(random() % 12, '\0');
    for (char& c : gb) {
      // Mostly the bytes of two- and four-byte characters.
      uint32_t r = random();
      c = static_cast<char>(r % 4 == 0 ? 0x30 + (r >> 8) % 10 : r % 4 == 1 ? (r >> 8) : 0x80 + (r >> 8) % 128);
    }
    std::string text = Gb18030ToUtf8(gb);
    ASSERT_TRUE(IsValidUtf8(text));
    ASSERT_EQ(Utf8ToGb18030(text), gb) << ::testing::PrintToString(gb);
    ASSERT_EQ(Gb18030Length(text), gb.size());
  }
}

TEST(Encoding, EveryTwoByteCodeComesBack) {
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned second = 0x40; second <= 0xFE; ++second) {
      std::string gb = {'<', static_cast<char>(lead), static_cast<char>(second), '>'};
      std::string text = Gb18030ToUtf8(gb);
      ASSERT_TRUE(IsValidUtf8(text));
      ASSERT_EQ(Utf8ToGb18030(text), gb) << lead << " " << second;
    }
  }
}

TEST(Encoding, TextThatIsNotUtf8WritesQuestionMarks) {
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
