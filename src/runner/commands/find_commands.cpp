#include "runner/commands/find_commands.h"

#include <memory>
#include <string>

#include "core/project/workspace.h"
#include "core/rows/params.h"
#include "core/rows/row_store.h"
#include "core/text/file_io.h"
#include "input/input_ops.h"
#include "input/key_tables.h"
#include "runner/script_runner.h"
#include "vision/anchor_search.h"
#include "vision/capture.h"
#include "vision/crop.h"
#include "vision/palette_search.h"
#include "vision/template_search.h"
#include "vision/tolerance_search.h"

namespace quillon {
namespace {

constexpr std::string_view kBookmarkAction = "书签:";
constexpr std::string_view kMouseAction = "鼠标:";
constexpr std::string_view kMoveAction = "鼠标移动";

// The first or last `n` characters of a UTF-8 text.
std::string FirstCharacters(std::string_view text, size_t n) {
  size_t i = 0;
  while (i < text.size() && n > 0) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    --n;
  }
  return std::string(text.substr(0, i));
}

std::string LastCharacters(std::string_view text, size_t n) {
  size_t i = text.size();
  while (i > 0 && n > 0) {
    --i;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    --n;
  }
  return std::string(text.substr(i));
}

// "A90-left,top,right,bottom": the mode letter, the similarity and the
// rectangle. Nothing unless there are exactly two pieces around "-" and
// four numbers.
struct PictureQuery {
  std::string mode;
  int32_t similarity = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool whole = false;
};

std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  size_t pos = 0;
  for (;;) {
    size_t next = text.find(separator, pos);
    pieces.push_back(text.substr(pos, next == std::string_view::npos ? next : next - pos));
    if (next == std::string_view::npos) return pieces;
    pos = next + separator.size();
  }
}

std::optional<PictureQuery> ParseQuery(std::string_view text) {
  std::vector<std::string_view> halves = Split(text, "-");
  if (halves.size() != 2) return std::nullopt;
  std::vector<std::string_view> corners = Split(halves[1], ",");
  if (corners.size() != 4) return std::nullopt;
  PictureQuery query;
  query.left = ParseInt(corners[0]), query.top = ParseInt(corners[1]);
  query.right = ParseInt(corners[2]), query.bottom = ParseInt(corners[3]);
  query.whole = halves[1] == "0,0,0,0";
  std::string first = FirstCharacters(halves[0], 1);
  query.mode = first;
  query.similarity = ParseInt(halves[0].substr(first.size()));
  return query;
}

class FindHandlers {
 public:
  FindHandlers(ScriptRunner& runner, input::InputOps& ops) : runner_(runner), rows_(runner.rows()), ops_(ops) {}

  std::string param(int32_t row, int n) const { return rows_.text(row, ParamColumn(n)); }

  int32_t findPicture(int32_t row) {
    bool background = param(row, 5) == kTrue;
    return ApplyFindResult(runner_, ops_, row, searchPicture(row, background), background);
  }

 private:
  vision::SearchResult searchPicture(int32_t row, bool background) {
    std::filesystem::path path = runner_.project().dataFolder() / param(row, 1);
    if (!IsRegularFile(path)) return {};
    std::optional<PictureQuery> query = ParseQuery(param(row, 2));
    if (!query) return {};
    platform::WindowHandle bound = runner_.BoundWindow.load(std::memory_order_relaxed);
    vision::BmpImage capture = vision::CaptureForSearch(ops_.desktop(), background, bound);
    FileBytes picture = ReadFileBytes(path);
    if (!picture.bytes) return {};

    // Modes A and C (and the template match) search the rectangle cut
    // out of the capture; B searches the whole capture within it.
    bool cropped = false;
    auto crop = [&] {
      if (query->whole) return;
      capture = vision::CropImage(capture, query->left, query->top, query->right - query->left, query->bottom - query->top);
      cropped = true;
    };
    vision::SearchResult found;
    if (query->mode == "A") {
      crop();
      found = vision::RowStripSearch(capture, *picture.bytes);
    } else if (query->mode == "B") {
      uint32_t left = static_cast<uint32_t>(query->left), top = static_cast<uint32_t>(query->top);
      uint32_t right = static_cast<uint32_t>(query->right), bottom = static_cast<uint32_t>(query->bottom);
      if (query->whole) {
        left = top = 0;
        right = static_cast<uint32_t>(vision::ImageWidth(capture));
        bottom = static_cast<uint32_t>(vision::ImageHeight(capture));
      }
      vision::ToleranceResult result =
          vision::TolerancePixelSearch(capture, *picture.bytes, left, top, right, bottom, "111111", query->similarity, 0);
      if (result.code == 1) found = result.point;
    } else if (query->mode == "C") {
      crop();
      found = vision::RandomAnchorSearch(capture, *picture.bytes, query->similarity, true, query->similarity, true);
    } else if (query->mode == "M") {
      // The search of the Dm component, which is not available here.
      return {};
    } else {
      // Every other letter: template matching through the vision bridge,
      // which reads the capture from a file of its own.
      crop();
      std::optional<vision::TemporaryCaptureFile> file = vision::TemporaryCaptureFile::Write(capture);
      if (!file) return {};
      found = vision::TemplateMatchSearch(file->path().string(), path.string(), query->similarity / 100.0);
    }
    if (cropped && found.found()) {
      found.x = static_cast<int32_t>(int64_t{found.x} + query->left);
      found.y = static_cast<int32_t>(int64_t{found.y} + query->top);
    }
    return found;
  }

  ScriptRunner& runner_;
  RowStore& rows_;
  input::InputOps& ops_;
};

}  // namespace

int32_t ApplyFindResult(ScriptRunner& runner, input::InputOps& ops, int32_t row, vision::SearchResult found,
                        bool background) {
  RowStore& rows = runner.rows();
  if (!found.found()) {
    std::string failure = rows.text(row, ParamColumn(4));
    if (failure.starts_with(kBookmarkAction)) return FindBookmark(rows, failure.substr(kBookmarkAction.size()));
    return -1;
  }
  std::string action = rows.text(row, ParamColumn(3));
  int32_t mode = runner.InputMode.load(std::memory_order_relaxed);
  auto offset = [&] {
    return platform::Point{static_cast<int32_t>(int64_t{found.x} + ParseInt(TextBetween(action, "偏移:", ","))),
                           static_cast<int32_t>(int64_t{found.y} + ParseInt(TextBetween(action, ",", ";")))};
  };
  if (action.starts_with(kBookmarkAction)) return FindBookmark(rows, action.substr(kBookmarkAction.size()));
  if (action.starts_with(kMouseAction)) {
    std::string what = TextBetween(action, "鼠标:", ";");
    std::string button = FirstCharacters(what, 2), kind = LastCharacters(what, 2);
    platform::Point at = offset();
    if (background) {
      ops.PostMouseAction(runner.BoundWindow.load(std::memory_order_relaxed), at.x, at.y, input::MouseNameMap(button),
                          input::MouseNameMap(kind));
    } else {
      ops.MoveTo(mode, at.x, at.y);
      ops.MouseAction(mode, button, kind);
    }
    return -1;
  }
  if (action.starts_with(kMoveAction)) {
    // Also on a background row: the real cursor moves.
    platform::Point at = offset();
    ops.MoveTo(mode, at.x, at.y);
  }
  return -1;
}

CommandGroup FindCommands(ScriptRunner& runner, input::InputOps& ops) {
  auto h = std::make_shared<FindHandlers>(runner, ops);
  return {{"找图", Bind(h, &FindHandlers::findPicture)}};
}

}  // namespace quillon
