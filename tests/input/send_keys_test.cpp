#include "input/send_keys.h"

#include <gtest/gtest.h>

#include "input/input_ops.h"
#include "platform/fake/fake_desktop.h"

namespace quillon::input {
namespace {

// Steps as short text: "k13" a key, "c+" a character, with modifiers "S",
// "C", "A" in front.
std::string Steps(std::string_view text) {
  std::string out;
  for (const SendKeysStep& s : ParseSendKeys(text)) {
    if (!out.empty()) out += ' ';
    if (s.modifiers & SendKeysStep::kShift) out += 'S';
    if (s.modifiers & SendKeysStep::kControl) out += 'C';
    if (s.modifiers & SendKeysStep::kAlt) out += 'A';
    if (s.kind == SendKeysStep::kKey) {
      out += "k" + std::to_string(s.value);
    } else if (s.value < 128) {
      out += "c" + std::string(1, static_cast<char>(s.value));
    } else {
      out += "u" + std::to_string(s.value);
    }
  }
  return out;
}

TEST(SendKeys, Syntax) {
  struct {
    const char* text;
    const char* steps;
  } cases[] = {
      {"ab", "ca cb"},
      {"^c", "Ccc"},
      {"+(ab)c", "Sca Scb cc"},
      {"^+{TAB}", "SCk9"},
      {"%{F4}", "Ak115"},
      {"~{enter}", "k13 k13"},
      {"{LEFT 3}", "k37 k37 k37"},
      {"{x 2}", "cx cx"},
      {"{+}{^}{%}{~}{(}{)}{{}{}}", "c+ c^ c% c~ c( c) c{ c}"},
      {"f(x)", "cf cx"},
      {"a\r\nb\nc\td", "ca k13 cb k13 cc k9 cd"},
      {"{", "c{"},
      {"{abc}", "c{ ca cb cc c}"},
      {"(a", "c( ca"},
      {"a+", "ca"},
      {"{BS}{Del}{PGUP}", "k8 k46 k33"},
      {"你", "u20320"},
      {"{你 2}", "u20320 u20320"},
      {"{a 99999999}", ""},  // checked below
  };
  for (const auto& c : cases) {
    if (std::string(c.text) == "{a 99999999}") continue;
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Steps(c.text), c.steps);
  }
  EXPECT_EQ(ParseSendKeys("{a 99999999}").size(), 10000u);
}

TEST(SendKeys, EscapingMakesSpecialCharactersTypeThemselves) {
  EXPECT_EQ(EscapeSendKeys("a+b%"), "a{+}b{%}");
  EXPECT_EQ(EscapeSendKeys("1+1^~"), "1{+}1{^}{~}");
  EXPECT_EQ(Steps(EscapeSendKeys("a+b%")), "ca c+ cb c%");
}

TEST(SendKeys, PlaysCharactersAsThemselvesAndKeysWithModifiers) {
  platform::FakeDesktop desktop;
  PlaySendKeys(ParseSendKeys("a中^v{ENTER}+é"), desktop);
  EXPECT_EQ(desktop.log(), (std::vector<std::string>{
                               "typeUnicode U+0061", "typeUnicode U+4E2D", "keyEvent 17 down", "keyEvent 86 down",
                               "keyEvent 86 up", "keyEvent 17 up", "keyEvent 13 down", "keyEvent 13 up",
                               "typeUnicode U+00E9"}));
}

TEST(SendKeys, ModifiedSymbolsAddShiftWhereTheLayoutNeedsIt) {
  platform::FakeDesktop desktop;
  PlaySendKeys(ParseSendKeys("^{+}"), desktop);
  EXPECT_EQ(desktop.log(), (std::vector<std::string>{"keyEvent 16 down", "keyEvent 17 down", "keyEvent 187 down",
                                                     "keyEvent 187 up", "keyEvent 17 up", "keyEvent 16 up"}));
}

}  // namespace
}  // namespace quillon::input
