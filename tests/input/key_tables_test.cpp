#include "input/key_tables.h"

#include <gtest/gtest.h>

#include "core/text/encoding.h"

namespace quillon::input {
namespace {

TEST(KeyNameToCode, MatchesAnyCaseOrExactlyAsTabulated) {
  struct {
    const char* name;
    int32_t code;
  } cases[] = {
      {"A键", 65},       {"a键", 65},        {"F12键", 123},     {"f12键", 123},    {"CTRL键", 17},
      {"Ctrl键", 17},    {"ctrl键", 17},     {"capslock键", 20}, {"CapsLock键", 20}, {"Shift键", 16},
      {"Alt键", 18},     {"WIN键", 91},      {"0键", 48},        {"9键", 57},       {"F16键", 127},
      {"Break键", 0},    {"break键", 3},     {"tab键", 0},       {"Tab键", 9},      {"回车", 0},
      {"回车键", 13},    {"", 0},            {"斜杠键", 220},    {"除号键", 191},   {"乘号键", 106},
      {"加号键", 107},   {"等号键", 187},    {"PageUp键", 33},   {"Esc键", 27},     {"F17键", 0},
      {"Caps Lock键", 0}, {"退格键", 8},     {"空格键", 32},     {"A", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeyNameToCode(c.name), c.code);
  }
}

TEST(KeyCodeToName, NamesMapBackExceptBreakAndCapsLock) {
  EXPECT_EQ(KeyCodeToName(3), "Break");
  EXPECT_EQ(KeyCodeToName(20), "Caps Lock键");
  EXPECT_EQ(KeyCodeToName(999), "");
  EXPECT_EQ(KeyCodeToName(91), "Win键");
  for (int32_t code = 0; code < 256; ++code) {
    std::string name = KeyCodeToName(code);
    if (name.empty() || code == 3 || code == 20) continue;
    SCOPED_TRACE(name);
    EXPECT_EQ(KeyNameToCode(name), code);
  }
}

TEST(ShiftedSymbolMap, DigitKeysOnly) {
  EXPECT_EQ(ShiftedSymbolLookup("!"), 49);
  EXPECT_EQ(ShiftedSymbolLookup("("), 57);
  EXPECT_EQ(ShiftedSymbolLookup(")"), 48);
  EXPECT_FALSE(ShiftedSymbolContains("*"));
  EXPECT_TRUE(ShiftedSymbolContains("^"));
}

std::vector<std::optional<KeyStroke>> Normal(const std::string& text, bool caps) {
  std::string gb = Utf8ToGb18030(text);
  std::vector<std::optional<KeyStroke>> strokes;
  for (std::string_view c : CutTypingCharacters(gb)) strokes.push_back(NormalTypingStroke(c, caps));
  return strokes;
}

TEST(NormalTypingTable, StrokesPerCharacter) {
  using S = std::optional<KeyStroke>;
  EXPECT_EQ(Normal("jz^*, 1", false),
            (std::vector<S>{KeyStroke{74, false}, KeyStroke{90, false}, KeyStroke{54, true}, KeyStroke{106, false},
                            KeyStroke{108, false}, std::nullopt, KeyStroke{49, false}}));
  EXPECT_EQ(Normal("aB", true), (std::vector<S>{KeyStroke{65, true}, KeyStroke{66, false}}));
  EXPECT_EQ(Normal("aB", false), (std::vector<S>{KeyStroke{65, false}, KeyStroke{66, true}}));
  EXPECT_EQ(Normal("中\r\n\t?", false), (std::vector<S>{std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
}

TEST(CutTypingCharacters, TwoByteCharactersAndLineBreaks) {
  std::string gb = Utf8ToGb18030("a中\r\nb\r") + "\x81";
  std::vector<std::string_view> cut = CutTypingCharacters(gb);
  ASSERT_EQ(cut.size(), 6u);
  EXPECT_EQ(cut[1].size(), 2u);
  EXPECT_EQ(cut[2], "\r\n");
  EXPECT_EQ(cut[4], "\r");
  EXPECT_EQ(cut[5], "\x81");  // a last single byte stands alone
}

TEST(DmTypingTable, StrokesPerByte) {
  struct {
    char byte;
    std::optional<KeyStroke> stroke;
  } cases[] = {
      {'a', KeyStroke{65, false}}, {'A', KeyStroke{65, true}},  {'*', KeyStroke{56, true}},
      {')', KeyStroke{48, true}},  {'"', KeyStroke{222, true}}, {'~', KeyStroke{192, true}},
      {'5', KeyStroke{53, false}}, {'[', KeyStroke{91, false}}, {' ', std::nullopt},
      {'\xD6', KeyStroke{-42, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(DmTypingStroke(c.byte), c.stroke);
  }
}

}  // namespace
}  // namespace quillon::input
