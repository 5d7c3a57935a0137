#include "input/send_keys.h"

#include <gtest/gtest.h>

#include "input/input_ops.h"
#include "platform/fake/fake_desktop.h"

namespace quillon::input {
namespace {

// The runs of a text.
std::vector<SendKeysRun> Runs(std::string_view text) {
  std::vector<SendKeysRun> runs;
  SendKeysReader reader(text);
  while (std::optional<SendKeysRun> run = reader.next()) runs.push_back(*run);
  return runs;
}

// Steps as short text: "k13" a key, "c+" a character, with modifiers "S",
// "C", "A" in front; a run of several steps is written out.
std::string Steps(std::string_view text) {
  std::string out;
  for (const SendKeysRun& run : Runs(text)) {
    const SendKeysStep& s = run.step;
    for (int32_t k = 0; k < run.count; ++k) {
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
      {"((a)", "c( ca"},
      {"(a)b)", "ca cb c)"},
      {"+(a^(b)c)d", "Sca SCcb Scc cd"},
      {"(a+)b", "ca Sc) cb"},
      {"a+", "ca"},
      {"+{a 0}b", "cb"},
      {"{  2}", "c  c "},
      {"{a b}", "c{ ca c  cb c}"},
      {"{BS}{Del}{PGUP}", "k8 k46 k33"},
      {"{ScrollLock 2}", "k145 k145"},
      {"你", "u20320"},
      {"{你 2}", "u20320 u20320"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Steps(c.text), c.steps);
  }
}

TEST(SendKeys, RepeatsComeOutAsCountsNeverExpanded) {
  std::vector<SendKeysRun> runs = Runs("{a 99999999}{b 000000000000000000000000000002}");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].count, 10000);  // a count is capped
  EXPECT_EQ(runs[1].count, 2);

  // A megabyte of repeats stands for more than a billion strokes; reading
  // it takes the memory of the text alone.
  std::string text;
  while (text.size() < (1 << 20)) text += "{a 9999}";
  int64_t strokes = 0, count = 0;
  SendKeysReader reader(text);
  while (std::optional<SendKeysRun> run = reader.next()) strokes += run->count, ++count;
  EXPECT_EQ(count, static_cast<int64_t>(text.size() / 8));
  EXPECT_EQ(strokes, count * 9999);
}

TEST(SendKeys, HostileTextsAreReadInOnePass) {
  // Each would take hours, or the whole stack, if a character were read
  // more than a few times or each "(" or "+" went one level deeper.
  const size_t n = 1 << 20;
  struct {
    const char* name;
    std::string text;
    size_t runs;
  } cases[] = {
      {"open parentheses", std::string(n, '('), n},
      {"nested groups", std::string(n / 2, '(') + std::string(n / 2, ')'), 0},
      {"modifiers", std::string(n - 1, '+') + "a", 1},
      {"open braces", std::string(n - 1, '{') + "}", n - 2},
      {"braces before a long count", std::string(n / 2, '{') + "a " + std::string(n / 2, '0') + "1}", n / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SendKeysRun> runs = Runs(c.text);
    EXPECT_EQ(runs.size(), c.runs);
  }
}

// A desktop that counts the keys it is given and asks for a stop after a
// number of them.
struct Counting {
  platform::FakeDesktop desktop;
  size_t stop_after;
  StopCheck stop = [this] { return desktop.log().size() >= stop_after; };
};

TEST(SendKeys, AStopEndsTheTypingBeforeTheNextStroke) {
  std::string text;
  while (text.size() < (1 << 20)) text += "{a 9999}";
  Counting counting{{}, 1000};
  EXPECT_FALSE(PlaySendKeys(text, counting.desktop, counting.stop));
  EXPECT_EQ(counting.desktop.log().size(), 1000u);
  EXPECT_TRUE(PlaySendKeys("ab", counting.desktop));
}

TEST(SendKeys, EscapingMakesSpecialCharactersTypeThemselves) {
  EXPECT_EQ(EscapeSendKeys("a+b%"), "a{+}b{%}");
  EXPECT_EQ(EscapeSendKeys("1+1^~"), "1{+}1{^}{~}");
  EXPECT_EQ(Steps(EscapeSendKeys("a+b%")), "ca c+ cb c%");
}

TEST(SendKeys, PlaysCharactersAsThemselvesAndKeysWithModifiers) {
  platform::FakeDesktop desktop;
  PlaySendKeys("a中^v{ENTER}+é", desktop);
  EXPECT_EQ(desktop.log(), (std::vector<std::string>{
                               "typeUnicode U+0061", "typeUnicode U+4E2D", "keyEvent 17 down", "keyEvent 86 down",
                               "keyEvent 86 up", "keyEvent 17 up", "keyEvent 13 down", "keyEvent 13 up",
                               "typeUnicode U+00E9"}));
}

TEST(SendKeys, ModifiedSymbolsAddShiftWhereTheLayoutNeedsIt) {
  platform::FakeDesktop desktop;
  PlaySendKeys("^{+}", desktop);
  EXPECT_EQ(desktop.log(), (std::vector<std::string>{"keyEvent 16 down", "keyEvent 17 down", "keyEvent 187 down",
                                                     "keyEvent 187 up", "keyEvent 17 up", "keyEvent 16 up"}));
}

}  // namespace
}  // namespace quillon::input
