#include "core/rows/row_texts.h"

#include "core/rows/params.h"

namespace quillon {
namespace {

constexpr std::string_view kBookmarkPrefix = "书签:";
constexpr std::string_view kMousePrefix = "鼠标:";
constexpr std::string_view kMovePrefix = "鼠标移动";

bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string OffsetText(int32_t dx, int32_t dy) {
  return "偏移:" + std::to_string(dx) + "," + std::to_string(dy) + ";";
}

}  // namespace

std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  if (separator.empty()) return {text};
  size_t pos = 0;
  for (;;) {
    size_t next = text.find(separator, pos);
    if (next == std::string_view::npos) {
      pieces.push_back(text.substr(pos));
      return pieces;
    }
    pieces.push_back(text.substr(pos, next - pos));
    pos = next + separator.size();
  }
}

std::string_view FirstCharacters(std::string_view text, size_t n) {
  size_t i = 0;
  for (; i < text.size() && n > 0; --n) {
    ++i;
    while (i < text.size() && Continuation(text[i])) ++i;
  }
  return text.substr(0, i);
}

std::string_view LastCharacters(std::string_view text, size_t n) {
  size_t i = text.size();
  for (; i > 0 && n > 0; --n) {
    --i;
    while (i > 0 && Continuation(text[i])) --i;
  }
  return text.substr(i);
}

std::string SearchRangeText(const SearchRange& r) {
  if (r.whole) return "0,0,0,0";
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

std::optional<SearchRange> ParseSearchRange(std::string_view text) {
  std::vector<std::string_view> corners = Split(text, ",");
  if (corners.size() != 4) return std::nullopt;
  return SearchRange{ParseInt(corners[0]), ParseInt(corners[1]), ParseInt(corners[2]), ParseInt(corners[3]),
                     text == "0,0,0,0"};
}

std::string FindActionText(const FindAction& a) {
  switch (a.kind) {
    case FindAction::Kind::None: return {};
    case FindAction::Kind::Bookmark: return std::string(kBookmarkPrefix) + a.bookmark;
    case FindAction::Kind::Mouse: return std::string(kMousePrefix) + a.button + a.action + ";" + OffsetText(a.dx, a.dy);
    case FindAction::Kind::Move: return std::string(kMovePrefix) + ";" + OffsetText(a.dx, a.dy);
  }
  return {};
}

FindAction ParseFindAction(std::string_view text) {
  if (text.starts_with(kBookmarkPrefix)) return FindAction::Bookmark(std::string(text.substr(kBookmarkPrefix.size())));
  int32_t dx = ParseInt(TextBetween(text, "偏移:", ","));
  int32_t dy = ParseInt(TextBetween(text, ",", ";"));
  if (text.starts_with(kMousePrefix)) {
    std::string what = TextBetween(text, kMousePrefix, ";");
    return FindAction::Mouse(std::string(FirstCharacters(what, 2)), std::string(LastCharacters(what, 2)), dx, dy);
  }
  if (text.starts_with(kMovePrefix)) return FindAction::Move(dx, dy);
  return {};
}

PictureMode PictureModeOf(std::string_view letter) {
  if (letter == "A") return PictureMode::RowStrips;
  if (letter == "B") return PictureMode::Tolerance;
  if (letter == "C") return PictureMode::RandomAnchors;
  if (letter == "M") return PictureMode::Dm;
  return PictureMode::TemplateMatch;
}

std::string PictureQueryText(const PictureQuery& q) {
  std::string similarity = q.kind() == PictureMode::RowStrips ? "" : std::to_string(q.similarity);
  return q.mode + similarity + "-" + SearchRangeText(q.range);
}

std::optional<PictureQuery> ParsePictureQuery(std::string_view text) {
  std::vector<std::string_view> halves = Split(text, "-");
  if (halves.size() != 2) return std::nullopt;
  std::optional<SearchRange> range = ParseSearchRange(halves[1]);
  if (!range) return std::nullopt;
  std::string_view mode = FirstCharacters(halves[0], 1);
  return PictureQuery{std::string(mode), ParseInt(halves[0].substr(mode.size())), *range};
}

std::string ColourQueryText(const ColourQuery& q) {
  return std::to_string(q.similarity) + "-" + SearchRangeText(q.range);
}

std::optional<ColourQuery> ParseColourQuery(std::string_view text) {
  std::vector<std::string_view> halves = Split(text, "-");
  if (halves.size() != 2) return std::nullopt;
  std::optional<SearchRange> range = ParseSearchRange(halves[1]);
  if (!range) return std::nullopt;
  return ColourQuery{ParseInt(halves[0]), *range};
}

std::string TextQueryText(const TextQuery& q) {
  return std::to_string(q.similarity) + "||" + q.colour + "||" + SearchRangeText(q.range);
}

std::optional<TextQuery> ParseTextQuery(std::string_view text) {
  std::vector<std::string_view> pieces = Split(text, "||");
  if (pieces.size() != 3) return std::nullopt;
  std::optional<SearchRange> range = ParseSearchRange(pieces[2]);
  if (!range) return std::nullopt;
  return TextQuery{ParseInt(pieces[0]), std::string(pieces[1]), *range};
}

std::string MultiColourText(const MultiColour& c) { return "{" + c.first + "}{" + c.offsets + "}"; }

MultiColour ParseMultiColour(std::string_view text) {
  return {TextBetween(text, "{", "}"), TextBetweenLast(text, "{", "}")};
}

}  // namespace quillon
