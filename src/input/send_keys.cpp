#include "input/send_keys.h"

#include <algorithm>
#include <map>
#include <optional>

#include "core/rows/params.h"
#include "core/text/ascii.h"
#include "input/key_tables.h"
#include "platform/desktop.h"

namespace quillon::input {
namespace {

// A repeat count beyond this is taken as this: a mistyped count must not
// keep the keyboard busy for hours.
constexpr int32_t kMaxRepeat = 10000;

const std::map<std::string, int32_t, std::less<>>& NamedKeys() {
  static const std::map<std::string, int32_t, std::less<>> keys = [] {
    std::map<std::string, int32_t, std::less<>> k = {
        {"backspace", 8}, {"bs", 8},       {"bksp", 8},       {"break", 3},    {"capslock", 20},
        {"delete", 46},   {"del", 46},     {"down", 40},      {"end", 35},     {"enter", 13},
        {"esc", 27},      {"help", 47},    {"home", 36},      {"insert", 45},  {"ins", 45},
        {"left", 37},     {"numlock", 144}, {"pgdn", 34},     {"pgup", 33},    {"prtsc", 44},
        {"right", 39},    {"scrolllock", 145}, {"tab", 9},    {"up", 38},      {"add", 107},
        {"subtract", 109}, {"multiply", 106}, {"divide", 111},
    };
    for (int f = 1; f <= 16; ++f) k["f" + std::to_string(f)] = 111 + f;
    return k;
  }();
  return keys;
}

// Decodes one UTF-8 character at text[i]; bad bytes stand for themselves.
char32_t NextCodepoint(std::string_view text, size_t& i) {
  unsigned char c = static_cast<unsigned char>(text[i]);
  size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (length == 1 || i + length > text.size()) {
    ++i;
    return c;
  }
  char32_t code = c & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  i += length;
  return code;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::vector<SendKeysStep> parse() {
    while (pos_ < text_.size()) item(0);
    return std::move(steps_);
  }

 private:
  void emitCharacter(char32_t c, uint32_t modifiers) {
    if (c == '\t') {
      steps_.push_back({SendKeysStep::kKey, kVkTab, modifiers});
    } else if (c == '\r' || c == '\n') {
      steps_.push_back({SendKeysStep::kKey, kVkReturn, modifiers});
    } else {
      steps_.push_back({SendKeysStep::kCharacter, static_cast<int32_t>(c), modifiers});
    }
  }

  // One key, group or braced name, with the modifiers already held.
  void item(uint32_t modifiers) {
    char c = text_[pos_];
    if (c == '+' || c == '^' || c == '%') {
      ++pos_;
      uint32_t held = c == '+' ? SendKeysStep::kShift : c == '^' ? SendKeysStep::kControl : SendKeysStep::kAlt;
      if (pos_ < text_.size()) item(modifiers | held);
      return;
    }
    if (c == '~') {
      ++pos_;
      steps_.push_back({SendKeysStep::kKey, kVkReturn, modifiers});
      return;
    }
    if (c == '(') {
      size_t close = matchingParenthesis(pos_);
      if (close != std::string_view::npos) {
        ++pos_;
        while (pos_ < close) item(modifiers);
        pos_ = close + 1;
        return;
      }
    }
    if (c == '{' && braced(modifiers)) return;
    if (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    emitCharacter(NextCodepoint(text_, pos_), modifiers);
  }

  size_t matchingParenthesis(size_t open) const {
    int depth = 0;
    for (size_t i = open; i < text_.size(); ++i) {
      if (text_[i] == '{') {  // a braced item may hold a parenthesis: {(}
        size_t close = text_.find('}', i + 2);
        if (close == std::string_view::npos) return std::string_view::npos;
        i = close;
      } else if (text_[i] == '(') {
        ++depth;
      } else if (text_[i] == ')' && --depth == 0) {
        return i;
      }
    }
    return std::string_view::npos;
  }

  // "{...}" at pos_: a named key, an escaped character, either with a
  // repeat count. False when it is none of them (the "{" is then typed).
  bool braced(uint32_t modifiers) {
    // The first character inside may itself be "}" ("{}}" types "}").
    size_t close = text_.find('}', pos_ + 2);
    if (close == std::string_view::npos) return false;
    std::string_view inside = text_.substr(pos_ + 1, close - pos_ - 1);
    int32_t count = 1;
    size_t blank = inside.rfind(' ');
    if (blank != std::string_view::npos && blank > 0) {
      std::string_view number = inside.substr(blank + 1);
      if (number.empty() || !std::all_of(number.begin(), number.end(), [](char d) { return d >= '0' && d <= '9'; })) {
        return false;
      }
      count = std::min(ParseInt(number), kMaxRepeat);
      inside = inside.substr(0, blank);
    }
    std::optional<SendKeysStep> step;
    std::string name(inside);
    for (char& ch : name) ch = AsciiLower(ch);
    if (auto it = NamedKeys().find(name); it != NamedKeys().end()) {
      step = SendKeysStep{SendKeysStep::kKey, it->second, modifiers};
    } else {
      size_t i = 0;
      char32_t character = inside.empty() ? 0 : NextCodepoint(inside, i);
      if (inside.empty() || i != inside.size()) return false;
      step = SendKeysStep{SendKeysStep::kCharacter, static_cast<int32_t>(character), modifiers};
    }
    for (int32_t k = 0; k < count; ++k) steps_.push_back(*step);
    pos_ = close + 1;
    return true;
  }

  std::string_view text_;
  size_t pos_ = 0;
  std::vector<SendKeysStep> steps_;
};

}  // namespace

std::optional<KeyStroke> UsKeyFor(char32_t c) {
  if (c >= 'a' && c <= 'z') return KeyStroke{static_cast<int32_t>(c - 32), false};
  if (c >= 'A' && c <= 'Z') return KeyStroke{static_cast<int32_t>(c), true};
  if (c >= '0' && c <= '9') return KeyStroke{static_cast<int32_t>(c), false};
  static const std::map<char32_t, KeyStroke> symbols = {
      {' ', {32, false}},   {'!', {49, true}},   {'@', {50, true}},   {'#', {51, true}},   {'$', {52, true}},
      {'%', {53, true}},    {'^', {54, true}},   {'&', {55, true}},   {'*', {56, true}},   {'(', {57, true}},
      {')', {48, true}},    {';', {186, false}}, {':', {186, true}},  {'=', {187, false}}, {'+', {187, true}},
      {',', {188, false}},  {'<', {188, true}},  {'-', {189, false}}, {'_', {189, true}},  {'.', {190, false}},
      {'>', {190, true}},   {'/', {191, false}}, {'?', {191, true}},  {'`', {192, false}}, {'~', {192, true}},
      {'[', {219, false}},  {'{', {219, true}},  {'\\', {220, false}}, {'|', {220, true}}, {']', {221, false}},
      {'}', {221, true}},   {'\'', {222, false}}, {'"', {222, true}},
  };
  auto it = symbols.find(c);
  if (it == symbols.end()) return std::nullopt;
  return it->second;
}

namespace {

void Press(platform::Desktop& desktop, int32_t vk, uint32_t modifiers) {
  const std::pair<uint32_t, int32_t> held[] = {
      {SendKeysStep::kShift, kVkShift}, {SendKeysStep::kControl, kVkControl}, {SendKeysStep::kAlt, kVkMenu}};
  for (const auto& [flag, key] : held) {
    if (modifiers & flag) desktop.keyEvent(key, false);
  }
  desktop.keyEvent(vk, false);
  desktop.keyEvent(vk, true);
  for (auto it = std::rbegin(held); it != std::rend(held); ++it) {
    if (modifiers & it->first) desktop.keyEvent(it->second, true);
  }
}

}  // namespace

std::vector<SendKeysStep> ParseSendKeys(std::string_view text) { return Parser(text).parse(); }

void PlaySendKeys(const std::vector<SendKeysStep>& steps, platform::Desktop& desktop) {
  std::u32string characters;
  for (const SendKeysStep& step : steps) {
    if (step.kind == SendKeysStep::kCharacter) characters += static_cast<char32_t>(step.value);
  }
  desktop.prepareTyping(characters);
  for (const SendKeysStep& step : steps) {
    if (step.kind == SendKeysStep::kKey) {
      Press(desktop, step.value, step.modifiers);
      continue;
    }
    char32_t c = static_cast<char32_t>(step.value);
    if (step.modifiers == 0) {
      desktop.typeUnicode(c);
    } else if (std::optional<KeyStroke> key = UsKeyFor(c)) {
      Press(desktop, key->code, step.modifiers | (key->shift ? SendKeysStep::kShift : 0));
    } else {
      desktop.typeUnicode(c);  // no key of its own to hold modifiers around
    }
  }
}

}  // namespace quillon::input
