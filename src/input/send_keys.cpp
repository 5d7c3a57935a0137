#include "input/send_keys.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/text/ascii.h"
#include "core/text/encoding.h"
#include "input/key_tables.h"
#include "platform/desktop.h"

namespace quillon::input {
namespace {

// A repeat count beyond this is taken as this: a mistyped count must not
// keep the keyboard busy for hours.
constexpr int32_t kMaxRepeat = 10000;

// Longer than any key name, with room for a repeat count: the insides of
// braces up to this long are read as they stand; longer ones can only be a
// short name or character followed by a long count.
constexpr size_t kLongestKeyName = 10;  // "scrolllock"
constexpr size_t kShortInside = 24;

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

// One character at text[i]; a byte that starts no UTF-8 character stands
// for itself.
char32_t NextCharacter(std::string_view text, size_t& i) {
  unsigned char byte = static_cast<unsigned char>(text[i]);
  std::optional<char32_t> c = NextUtf8(text, i);
  return c ? *c : byte;
}

SendKeysStep CharacterStep(char32_t c) {
  if (c == '\t') return {SendKeysStep::kKey, kVkTab, 0};
  if (c == '\r' || c == '\n') return {SendKeysStep::kKey, kVkReturn, 0};
  return {SendKeysStep::kCharacter, static_cast<int32_t>(c), 0};
}

// Finds the "}" that closes a brace. The positions asked for only grow, so
// each part of the text (and the digits before each "}") is looked at once:
// reading a text stays linear in its length however many braces it opens.
class Braces {
 public:
  explicit Braces(std::string_view text) : text_(text) {}

  // The first "}" at or after `from`, or npos.
  size_t closeFrom(size_t from) {
    if (searched_ && (close_ == std::string_view::npos || close_ >= from)) return close_;
    searched_ = true;
    close_ = text_.find('}', from);
    if (close_ == std::string_view::npos) return close_;
    digits_start_ = close_;
    while (digits_start_ > 0 && text_[digits_start_ - 1] >= '0' && text_[digits_start_ - 1] <= '9') --digits_start_;
    digits_value_ = 0;
    for (size_t k = digits_start_; k < close_; ++k) {
      digits_value_ = std::min<int32_t>(kMaxRepeat, digits_value_ * 10 + (text_[k] - '0'));
    }
    return close_;
  }
  // For the "}" last found: where the digits right before it start, and
  // their value, at most kMaxRepeat.
  size_t digitsStart() const { return digits_start_; }
  int32_t digitsValue() const { return digits_value_; }

 private:
  std::string_view text_;
  bool searched_ = false;
  size_t close_ = 0;
  size_t digits_start_ = 0;
  int32_t digits_value_ = 0;
};

// What one position of the text holds, as the syntax reads it.
struct Token {
  enum Kind { kModifier, kOpen, kClose, kStep } kind;
  size_t length;
  // kStep: the step without modifiers, and its count; kModifier: the
  // modifier in step.modifiers.
  SendKeysRun run;
};

// The step a brace's inside names ("ENTER", "x"); nothing for any other.
std::optional<SendKeysStep> BracedStep(std::string_view inside) {
  if (inside.empty()) return std::nullopt;
  if (inside.size() <= kLongestKeyName) {
    std::string name(inside);
    for (char& ch : name) ch = AsciiLower(ch);
    if (auto it = NamedKeys().find(name); it != NamedKeys().end()) {
      return SendKeysStep{SendKeysStep::kKey, it->second, 0};
    }
  }
  size_t i = 0;
  char32_t character = NextCharacter(inside, i);
  if (i != inside.size()) return std::nullopt;
  return SendKeysStep{SendKeysStep::kCharacter, static_cast<int32_t>(character), 0};
}

// "{...}" at `pos`: a named key or an escaped character, either with a
// repeat count after a blank. Nothing when it is none of them (the "{" is
// then typed).
std::optional<Token> Braced(std::string_view text, size_t pos, Braces& braces) {
  // The first character inside may itself be "}" ("{}}" types "}").
  size_t close = braces.closeFrom(pos + 2);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view inside = text.substr(pos + 1, close - pos - 1);
  // The count follows the last blank, which must not be the first
  // character; then all up to "}" are digits.
  size_t digits = braces.digitsStart() - (pos + 1);
  size_t blank = std::string_view::npos;
  if (digits > 1 && digits < inside.size() && inside[digits - 1] == ' ') {
    blank = digits - 1;
  } else if (inside.size() > kShortInside) {
    return std::nullopt;  // too long for a name or a character, without a count
  } else if (size_t last = inside.rfind(' '); last != std::string_view::npos && last > 0) {
    return std::nullopt;  // a blank followed by something other than a count
  }
  int32_t count = 1;
  if (blank != std::string_view::npos) {
    count = braces.digitsValue();
    inside = inside.substr(0, blank);
  }
  std::optional<SendKeysStep> step = BracedStep(inside);
  if (!step) return std::nullopt;
  return Token{Token::kStep, close + 1 - pos, {*step, count}};
}

Token ReadToken(std::string_view text, size_t pos, Braces& braces) {
  char c = text[pos];
  switch (c) {
    case '+': return {Token::kModifier, 1, {{SendKeysStep::kKey, 0, SendKeysStep::kShift}, 0}};
    case '^': return {Token::kModifier, 1, {{SendKeysStep::kKey, 0, SendKeysStep::kControl}, 0}};
    case '%': return {Token::kModifier, 1, {{SendKeysStep::kKey, 0, SendKeysStep::kAlt}, 0}};
    case '~': return {Token::kStep, 1, {{SendKeysStep::kKey, kVkReturn, 0}, 1}};
    case '(': return {Token::kOpen, 1, {CharacterStep('('), 1}};
    case ')': return {Token::kClose, 1, {CharacterStep(')'), 1}};
    case '{':
      if (std::optional<Token> braced = Braced(text, pos, braces)) return *braced;
      break;
    case '\r':
      if (pos + 1 < text.size() && text[pos + 1] == '\n') return {Token::kStep, 2, {CharacterStep('\n'), 1}};
      break;
    default: break;
  }
  size_t i = pos;
  char32_t character = NextCharacter(text, i);
  return {Token::kStep, i - pos, {CharacterStep(character), 1}};
}

}  // namespace

struct SendKeysReader::State {
  explicit State(std::string_view text) : text(text), braces(text) {}

  std::string_view text;
  size_t pos = 0;
  Braces braces;
  // Where each "(" that the text closes is closed, in the order of the
  // "("s; npos for one it leaves open.
  std::vector<size_t> closes;
  size_t next_open = 0;
  struct Group {
    size_t close;
    uint32_t modifiers;
  };
  std::vector<Group> groups;  // the groups the position is in, innermost last
};

SendKeysReader::SendKeysReader(std::string_view text) : state_(std::make_unique<State>(text)) {
  // A first reading pairs the parentheses: a ")" closes the latest "(" not
  // yet closed.
  Braces braces(text);
  std::vector<size_t> open;
  for (size_t pos = 0; pos < text.size();) {
    Token token = ReadToken(text, pos, braces);
    if (token.kind == Token::kOpen) {
      open.push_back(state_->closes.size());
      state_->closes.push_back(std::string_view::npos);
    } else if (token.kind == Token::kClose && !open.empty()) {
      state_->closes[open.back()] = pos;
      open.pop_back();
    }
    pos += token.length;
  }
}

SendKeysReader::~SendKeysReader() = default;

std::optional<SendKeysRun> SendKeysReader::next() {
  State& s = *state_;
  uint32_t pending = 0;  // modifiers for the next key or group
  while (s.pos < s.text.size()) {
    Token token = ReadToken(s.text, s.pos, s.braces);
    uint32_t held = (s.groups.empty() ? 0 : s.groups.back().modifiers) | pending;
    size_t at = s.pos;
    s.pos += token.length;
    SendKeysRun run = token.run;
    switch (token.kind) {
      case Token::kModifier:
        pending |= token.run.step.modifiers;
        continue;
      case Token::kOpen: {
        size_t close = s.closes[s.next_open++];
        if (close == std::string_view::npos) break;  // typed as it stands
        s.groups.push_back({close, held});
        pending = 0;
        continue;
      }
      case Token::kClose:
        if (!s.groups.empty() && s.groups.back().close == at) {
          s.groups.pop_back();
          // Modifiers just before the ")" are held around it.
          if (pending == 0) continue;
        }
        break;
      case Token::kStep: break;
    }
    pending = 0;
    if (run.count <= 0) continue;
    run.step.modifiers = held;
    return run;
  }
  return std::nullopt;
}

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

void Play(const SendKeysStep& step, platform::Desktop& desktop) {
  if (step.kind == SendKeysStep::kKey) return Press(desktop, step.value, step.modifiers);
  char32_t c = static_cast<char32_t>(step.value);
  if (step.modifiers == 0) {
    desktop.typeUnicode(c);
  } else if (std::optional<KeyStroke> key = UsKeyFor(c)) {
    Press(desktop, key->code, step.modifiers | (key->shift ? SendKeysStep::kShift : 0));
  } else {
    desktop.typeUnicode(c);  // no key of its own to hold modifiers around
  }
}

// The characters a text types one by one, in order, a character repeated
// in a row told once (the keyboard keeps it ready for its repeats): a
// "{a 9999}" makes one character, not 9999.
std::u32string TypedCharacters(std::string_view text) {
  std::u32string characters;
  SendKeysReader reader(text);
  while (std::optional<SendKeysRun> run = reader.next()) {
    char32_t c = static_cast<char32_t>(run->step.value);
    bool own_key = run->step.modifiers != 0 && UsKeyFor(c);  // pressed with its modifiers instead
    if (run->step.kind != SendKeysStep::kCharacter || own_key) continue;
    if (run->count > 0 && (characters.empty() || characters.back() != c)) characters += c;
  }
  return characters;
}

}  // namespace

bool PlaySendKeys(std::string_view text, platform::Desktop& desktop, const StopCheck& stop) {
  desktop.prepareTyping(TypedCharacters(text));
  SendKeysReader reader(text);
  while (std::optional<SendKeysRun> run = reader.next()) {
    for (int32_t k = 0; k < run->count; ++k) {
      if (StopAsked(stop)) return false;
      Play(run->step, desktop);
    }
  }
  return true;
}

std::string BraceCharacters(std::string_view text, std::string_view characters) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (characters.find(c) != std::string_view::npos) {
      out += '{';
      out += c;
      out += '}';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace quillon::input
