#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// The texts the editor panels write into rows and the find commands read
// back: one builder and one parser for each form, so the two never drift.

// The pieces of a text between separators, empty pieces included: "a--b"
// split at "-" is "a", "", "b"; the empty text is one empty piece.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator);

// The first or the last `n` characters of a UTF-8 text (all of it when it
// is shorter).
std::string_view FirstCharacters(std::string_view text, size_t n);
std::string_view LastCharacters(std::string_view text, size_t n);

// A rectangle "left,top,right,bottom"; "0,0,0,0" stands for the whole
// screen (or the whole bound window on background rows).
struct SearchRange {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  // The text was exactly "0,0,0,0" (a range built as whole writes that).
  bool whole = false;

  static SearchRange Whole() { return {0, 0, 0, 0, true}; }
  bool operator==(const SearchRange&) const = default;
};
std::string SearchRangeText(const SearchRange& range);
// Nothing unless the text is exactly four pieces around ",".
std::optional<SearchRange> ParseSearchRange(std::string_view text);

// What a find command does with its result. Success actions: nothing, a
// jump to a bookmark "书签:name", a mouse action at the found point moved
// by an offset "鼠标:左键单击;偏移:dx,dy;", or a cursor move there
// "鼠标移动;偏移:dx,dy;". A failure action is nothing or a bookmark jump.
struct FindAction {
  enum class Kind { None, Bookmark, Mouse, Move };
  Kind kind = Kind::None;
  std::string bookmark;  // Bookmark
  std::string button;    // Mouse: "左键", "右键", "中键"
  std::string action;    // Mouse: "单击", "双击", "按下", "放开"
  int32_t dx = 0, dy = 0;  // Mouse, Move

  static FindAction Bookmark(std::string name) { return {Kind::Bookmark, std::move(name), {}, {}, 0, 0}; }
  static FindAction Mouse(std::string button, std::string action, int32_t dx, int32_t dy) {
    return {Kind::Mouse, {}, std::move(button), std::move(action), dx, dy};
  }
  static FindAction Move(int32_t dx, int32_t dy) { return {Kind::Move, {}, {}, {}, dx, dy}; }
  bool operator==(const FindAction&) const = default;
};
std::string FindActionText(const FindAction& action);
// Read by the beginning of the text: "书签:" first, then "鼠标:", then
// "鼠标移动"; anything else is Kind::None. The button is the first two
// characters and the action the last two of what stands between "鼠标:"
// and ";"; dx stands between "偏移:" and the first "," after it, dy
// between the first "," of the whole text and the first ";" after that.
FindAction ParseFindAction(std::string_view text);

// How a "找图" row searches, by its mode letter: "A" rows of the picture
// as strips, "B" pixels within a tolerance, "C" random anchor pixels, "M"
// the Dm component; every other letter matches a template.
enum class PictureMode { RowStrips, Tolerance, RandomAnchors, Dm, TemplateMatch };
PictureMode PictureModeOf(std::string_view letter);

// "找图" parameter 2: the mode letter, the similarity and the range,
// "B90-0,0,0,0". Mode "A" is written without a similarity ("A-0,0,0,0").
struct PictureQuery {
  std::string mode;  // the letter, as it is written back
  int32_t similarity = 0;
  SearchRange range;
  PictureMode kind() const { return PictureModeOf(mode); }
  bool operator==(const PictureQuery&) const = default;
};
std::string PictureQueryText(const PictureQuery& query);
// Nothing unless there are exactly two pieces around "-" and a range. The
// mode is the first character, the similarity the number after it.
std::optional<PictureQuery> ParsePictureQuery(std::string_view text);

// "找色" and "多点找色" parameter 2: the similarity and the range, "90-0,0,0,0".
struct ColourQuery {
  int32_t similarity = 0;
  SearchRange range;
  bool operator==(const ColourQuery&) const = default;
};
std::string ColourQueryText(const ColourQuery& query);
std::optional<ColourQuery> ParseColourQuery(std::string_view text);

// "找字" parameter 2: the similarity, the colour and the range joined by
// "||", "100||000000-000000||0,0,0,0".
struct TextQuery {
  int32_t similarity = 0;
  std::string colour;
  SearchRange range;
  bool operator==(const TextQuery&) const = default;
};
std::string TextQueryText(const TextQuery& query);
// Nothing unless there are exactly three pieces around "||" and a range.
std::optional<TextQuery> ParseTextQuery(std::string_view text);

// "多点找色" parameter 1: the first colour and the offset colours, each in
// braces, "{ff0000}{1|2|00ff00}". The first colour stands in the first
// pair of braces, the offset colours in the last.
struct MultiColour {
  std::string first;
  std::string offsets;
  bool operator==(const MultiColour&) const = default;
};
std::string MultiColourText(const MultiColour& colours);
MultiColour ParseMultiColour(std::string_view text);

}  // namespace quillon
