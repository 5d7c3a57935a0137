#include "input/key_tables.h"

#include <map>
#include <unordered_map>

#include "core/rows/params.h"
#include "core/text/ascii.h"

namespace quillon::input {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

struct NameTables {
  std::unordered_map<std::string, int32_t> exact;
  std::unordered_map<std::string, int32_t> any_case;  // keys folded to lower case
  std::map<int32_t, std::string> names;

  NameTables() {
    auto any = [&](std::string name, int32_t code) { any_case.emplace(Lower(name), code); };
    auto same = [&](std::string name, int32_t code) { exact.emplace(std::move(name), code); };
    any("win键", 91);
    any("ctrl键", 17);
    any("shift键", 16);
    any("alt键", 18);
    for (int d = 0; d <= 9; ++d) same(std::to_string(d) + "键", 48 + d);
    for (char c = 'A'; c <= 'Z'; ++c) any(std::string(1, c) + "键", c);
    for (int f = 1; f <= 16; ++f) any("F" + std::to_string(f) + "键", 111 + f);
    same("break键", 3);
    same("Tab键", 9);
    same("回车键", 13);
    any("pause键", 19);
    any("capsLock键", 20);
    any("numLock键", 144);
    any("scrollLock键", 145);
    any("esc键", 27);
    same("空格键", 32);
    any("pageup键", 33);
    any("pagedown键", 34);
    any("home键", 36);
    any("end键", 35);
    same("左光标键", 37);
    same("上光标键", 38);
    same("右光标键", 39);
    same("下光标键", 40);
    any("ins键", 45);
    any("del键", 46);
    same("分号键", 186);
    same("等号键", 187);
    same("逗号键", 188);
    same("减号键", 189);
    same("圆点键", 190);
    same("除号键", 191);
    same("反撇号键", 192);
    same("左中括号键", 219);
    same("右中括号键", 221);
    same("斜杠键", 220);  // the backslash key
    same("单引号键", 222);
    same("乘号键", 106);  // keypad
    same("加号键", 107);  // keypad
    same("退格键", 8);

    names = {{17, "Ctrl键"}, {16, "Shift键"}, {18, "Alt键"}, {3, "Break"}, {13, "回车键"}, {19, "Pause键"},
             {20, "Caps Lock键"}, {144, "NumLock键"}, {145, "ScrollLock键"}, {27, "Esc键"}, {32, "空格键"},
             {33, "PageUp键"}, {34, "PageDown键"}, {36, "Home键"}, {35, "End键"}, {37, "左光标键"},
             {38, "上光标键"}, {39, "右光标键"}, {40, "下光标键"}, {45, "Ins键"}, {46, "Del键"},
             {186, "分号键"}, {187, "等号键"}, {188, "逗号键"}, {189, "减号键"}, {190, "圆点键"},
             {191, "除号键"}, {192, "反撇号键"}, {219, "左中括号键"}, {221, "右中括号键"}, {220, "斜杠键"},
             {222, "单引号键"}, {106, "乘号键"}, {107, "加号键"}, {8, "退格键"}, {91, "Win键"}, {9, "Tab键"}};
    for (int d = 0; d <= 9; ++d) names[48 + d] = std::to_string(d) + "键";
    for (char c = 'A'; c <= 'Z'; ++c) names[c] = std::string(1, c) + "键";
    for (int f = 1; f <= 16; ++f) names[111 + f] = "F" + std::to_string(f) + "键";
  }
};

const NameTables& Names() {
  static const NameTables tables;
  return tables;
}

// Filled from its text form, as the program always has: "!49", "@50" ...
std::map<std::string, int32_t, std::less<>> BuildShiftedSymbols() {
  std::map<std::string, int32_t, std::less<>> map;
  std::string_view text = "!49\r\n@50\r\n#51\r\n$52\r\n%53\r\n^54\r\n&55\r\n(57\r\n)48";
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find("\r\n", pos);
    std::string_view piece = text.substr(pos, end == std::string_view::npos ? end : end - pos);
    if (!piece.empty()) map.emplace(std::string(piece.substr(0, 1)), ParseInt(piece.substr(1)));
    if (end == std::string_view::npos) break;
    pos = end + 2;
  }
  return map;
}

const std::map<std::string, int32_t, std::less<>>& ShiftedSymbols() {
  static const auto map = BuildShiftedSymbols();
  return map;
}

}  // namespace

int32_t KeyNameToCode(std::string_view name) {
  const NameTables& tables = Names();
  if (auto it = tables.exact.find(std::string(name)); it != tables.exact.end()) return it->second;
  if (auto it = tables.any_case.find(Lower(name)); it != tables.any_case.end()) return it->second;
  return 0;
}

std::string KeyCodeToName(int32_t code) {
  const auto& names = Names().names;
  auto it = names.find(code);
  return it == names.end() ? std::string() : it->second;
}

bool ShiftedSymbolContains(std::string_view character) {
  return ShiftedSymbols().find(character) != ShiftedSymbols().end();
}

int32_t ShiftedSymbolLookup(std::string_view character) {
  auto it = ShiftedSymbols().find(character);
  return it == ShiftedSymbols().end() ? 0 : it->second;
}

std::string_view NextTypingCharacter(std::string_view gb, size_t& i) {
  unsigned char byte = static_cast<unsigned char>(gb[i]);
  size_t length = 1;
  if (i + 1 < gb.size() && (byte >= 129 || (gb[i] == '\r' && gb[i + 1] == '\n'))) length = 2;
  std::string_view character = gb.substr(i, length);
  i += length;
  return character;
}

std::vector<std::string_view> CutTypingCharacters(std::string_view gb) {
  std::vector<std::string_view> characters;
  for (size_t i = 0; i < gb.size();) characters.push_back(NextTypingCharacter(gb, i));
  return characters;
}

std::optional<KeyStroke> NormalTypingStroke(std::string_view character, bool caps_lock) {
  if (character.empty()) return std::nullopt;
  int32_t c = static_cast<signed char>(character[0]);
  if (c >= 42 && c <= 47) return KeyStroke{c + 64, false};  // the keypad's * + , - . /
  if (c >= 97 && c <= 122) return KeyStroke{c - 32, caps_lock};
  if (c >= 65 && c <= 90) return KeyStroke{c, !caps_lock};
  if (c >= 48 && c <= 57) return KeyStroke{c, false};
  if (ShiftedSymbolContains(character)) return KeyStroke{ShiftedSymbolLookup(character), true};
  return std::nullopt;
}

std::optional<KeyStroke> DmTypingStroke(char byte) {
  int32_t c = static_cast<signed char>(byte);
  if (c >= 'a' && c <= 'z') return KeyStroke{c - 32, false};
  if (c >= 'A' && c <= 'Z') return KeyStroke{c, true};
  switch (c) {
    case '!': return KeyStroke{49, true};
    case '@': return KeyStroke{50, true};
    case '#': return KeyStroke{51, true};
    case '$': return KeyStroke{52, true};
    case '%': return KeyStroke{53, true};
    case '^': return KeyStroke{54, true};
    case '&': return KeyStroke{55, true};
    case '*': return KeyStroke{56, true};
    case '(': return KeyStroke{57, true};
    case ')': return KeyStroke{48, true};
    case '\'': return KeyStroke{222, false};
    case '"': return KeyStroke{222, true};
    case ',': return KeyStroke{188, false};
    case '<': return KeyStroke{188, true};
    case '-': return KeyStroke{189, false};
    case '_': return KeyStroke{189, true};
    case '.': return KeyStroke{190, false};
    case '>': return KeyStroke{190, true};
    case '/': return KeyStroke{191, false};
    case '?': return KeyStroke{191, true};
    case ';': return KeyStroke{186, false};
    case ':': return KeyStroke{186, true};
    case '=': return KeyStroke{187, false};
    case '+': return KeyStroke{187, true};
    case '`': return KeyStroke{192, false};
    case '~': return KeyStroke{192, true};
    case ' ': return std::nullopt;
    default: return KeyStroke{c, false};
  }
}

}  // namespace quillon::input
