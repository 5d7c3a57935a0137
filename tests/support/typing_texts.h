#pragma once

// Texts to type that mix Chinese characters (which no keyboard layout
// holds: each needs a spare key of its own) with ASCII, as a script's
// "字符输入" rows type them; shared by the typing tests and the benchmark.

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/encoding.h"

namespace quillon::testing {

// 25 distinct characters: more than an X server's spare keys (Xvfb has 19),
// fewer than their two levels hold.
inline constexpr std::u32string_view kChinese25 = U"你好世界中文输入测试速度字符键盘脚本运行找图鼠标移";
// 50 distinct characters: more than the spare keys hold even on two levels.
inline constexpr std::u32string_view kChinese50 =
    U"你好世界中文输入测试速度字符键盘脚本运行找图鼠标移动等待一二三四五六七八九十百千万上下左右前后东西南";

// `length` characters, 41 % of them drawn from `chinese`, the others ASCII
// letters, digits, spaces and punctuation that SendKeys reads as
// themselves, shuffled by `seed`.
inline std::u32string MixedText(uint32_t seed, std::u32string_view chinese, size_t length = 2000) {
  const std::string_view ascii = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ,.!?:;'-=/";
  std::mt19937 random(seed);
  std::vector<bool> is_chinese(length, false);
  std::fill(is_chinese.begin(), is_chinese.begin() + static_cast<std::ptrdiff_t>(length * 41 / 100), true);
  std::shuffle(is_chinese.begin(), is_chinese.end(), random);
  std::u32string text;
  for (bool c : is_chinese) {
    text += c ? chinese[random() % chinese.size()] : static_cast<char32_t>(ascii[random() % ascii.size()]);
  }
  return text;
}

inline std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

}  // namespace quillon::testing
