#include "runner/commands/find_commands.h"

#include <memory>
#include <string>
#include <utility>

#include "core/project/workspace.h"
#include "core/rows/row_texts.h"
#include "core/text/file_io.h"
#include "input/input_ops.h"
#include "input/key_tables.h"
#include "plugins/components.h"
#include "runner/commands/row_handlers.h"
#include "vision/anchor_search.h"
#include "vision/bridge_loader.h"
#include "vision/bmp.h"
#include "vision/capture.h"
#include "vision/crop.h"
#include "vision/palette_search.h"
#include "vision/template_search.h"
#include "vision/tolerance_search.h"

namespace quillon {
namespace {

using vision::SearchResult;

// What a find row's search came to: where it found, or, when it found
// nothing, why (empty when it searched and the thing is not there), or that
// it gave up for a stop.
struct SearchOutcome {
  SearchResult where;
  std::string why;
  bool stopped = false;

  static SearchOutcome Failed(std::string why) { return {{}, std::move(why), false}; }
};

// The stop check of one search: it remembers whether it said stop.
class SearchStop {
 public:
  explicit SearchStop(ScriptRunner& runner) : runner_(runner) {}
  StopCheck check() {
    return [this] { return said_ = said_ || runner_.stopRequested(); };
  }
  // The outcome of a search that ran with this check.
  SearchOutcome outcome(SearchResult where) const { return {said_ ? SearchResult{} : where, {}, said_}; }

 private:
  ScriptRunner& runner_;
  bool said_ = false;
};

class FindHandlers : public RowHandlers {
 public:
  FindHandlers(ScriptRunner& runner, input::InputOps& ops, plugins::DmComponent& dm)
      : RowHandlers(runner), ops_(ops), dm_(dm) {}

  int32_t findPicture(int32_t row) {
    bool background = this->background(row);
    return finish(row, searchPicture(row, background), background);
  }

  int32_t findColour(int32_t row) {
    bool background = this->background(row);
    std::string colour = param(row, 1);
    return finish(row, searchColour(row, colour, [&](const platform::Rect& region, double similarity, SearchStop& stop) {
                    return dm_.FindColorE(region, colour, similarity, 0, stop.check());
                  }),
                  background);
  }

  int32_t findMultiColour(int32_t row) {
    bool background = this->background(row);
    std::string colours = param(row, 1);
    MultiColour multi = ParseMultiColour(colours);
    return finish(row, searchColour(row, colours, [&](const platform::Rect& region, double similarity, SearchStop& stop) {
                    return dm_.FindMultiColorE(region, multi.first, multi.offsets, similarity, 0, stop.check());
                  }),
                  background);
  }

  int32_t findText(int32_t row) {
    // Text rows are always foreground rows.
    return finish(row, searchText(row), false);
  }

  int32_t bindFontLibrary(int32_t row) {
    if (!dm_.enabled()) return libraryResult(row, std::nullopt);
    std::filesystem::path path = runner_.project().dataFolder() / param(row, 1);
    return libraryResult(row, dm_.SetDict(number(row, 2), path.string()));
  }

  int32_t useFontLibrary(int32_t row) {
    if (!dm_.enabled()) return libraryResult(row, std::nullopt);
    return libraryResult(row, dm_.UseDict(number(row, 1)));
  }

 private:
  static constexpr const char* kDmNotEnabled = "the Dm component is not enabled";

  // Ends a find row: the trace says what came of it, then the result's
  // action runs. A search given up for a stop has no result to act on.
  int32_t finish(int32_t row, const SearchOutcome& outcome, bool background) {
    if (outcome.stopped) {
      runner_.traceNote("stopped");
      return -1;
    }
    const SearchResult& found = outcome.where;
    if (runner_.tracing()) {
      if (found.found()) {
        runner_.traceNote("found at " + std::to_string(found.x) + "," + std::to_string(found.y));
      } else if (!outcome.why.empty()) {
        runner_.traceNote("not found", outcome.why);
      } else {
        runner_.traceNote(background ? "not found in the bound window" : "not found on the screen");
      }
    }
    return ApplyFindResult(runner_, ops_, row, found, background);
  }

  // A colour row: its query read, then `search` in its region with its
  // similarity.
  template <typename Search>
  SearchOutcome searchColour(int32_t row, const std::string& colour, Search search) {
    std::string text = param(row, 2);
    std::optional<ColourQuery> query = ParseColourQuery(text);
    if (colour.empty()) return SearchOutcome::Failed("no colour");
    if (!query) return SearchOutcome::Failed("malformed parameters \"" + text + "\"");
    if (!dm_.enabled()) return SearchOutcome::Failed(kDmNotEnabled);
    SearchStop stop(runner_);
    SearchResult found = search(screenRegion(query->range), query->similarity / 100.0, stop);
    return stop.outcome(found);
  }

  SearchOutcome searchText(int32_t row) {
    std::string key = param(row, 2);
    std::optional<TextQuery> query = ParseTextQuery(key);
    if (!query) return SearchOutcome::Failed("malformed parameters \"" + key + "\"");
    if (!dm_.enabled()) return SearchOutcome::Failed(kDmNotEnabled);
    // No whole-screen rule here: "0,0,0,0" is an empty rectangle.
    platform::Rect region{query->range.left, query->range.top, query->range.right, query->range.bottom};
    SearchStop stop(runner_);
    SearchResult found = dm_.FindStr(region, param(row, 1), query->colour, query->similarity / 100.0, stop.check());
    return stop.outcome(found);
  }

  // A range as the Dm component searches it: the whole screen for "0,0,0,0".
  platform::Rect screenRegion(const SearchRange& range) {
    if (!range.whole) return {range.left, range.top, range.right, range.bottom};
    platform::Size screen = ops_.desktop().screenSize();
    return {0, 0, screen.width, screen.height};
  }

  static std::string NoPicture(const std::string& name) {
    return "data/" + name + " is no picture this program reads";
  }

  int32_t libraryResult(int32_t row, std::optional<bool> ok) {
    const char* result = !ok ? "大漠未启用" : *ok ? "成功" : "失败";
    runner_.traceNote(result);
    setOutput(row, result);
    return -1;
  }

  SearchOutcome searchPicture(int32_t row, bool background) {
    std::string name = param(row, 1);
    std::filesystem::path path = runner_.project().dataFolder() / name;
    if (!IsRegularFile(path)) return SearchOutcome::Failed("no file data/" + name);
    std::string text = param(row, 2);
    std::optional<PictureQuery> query = ParsePictureQuery(text);
    if (!query) return SearchOutcome::Failed("malformed parameters \"" + text + "\"");
    const SearchRange& range = query->range;
    PictureMode mode = query->kind();
    SearchStop stop(runner_);

    if (mode == PictureMode::Dm) {
      // The Dm component reads the picture file and the screen itself.
      if (!dm_.enabled()) return SearchOutcome::Failed(kDmNotEnabled);
      SearchOutcome outcome = stop.outcome(
          dm_.FindPic(screenRegion(range), path.string(), "111111", query->similarity / 100.0, 0, stop.check()));
      // It reads BMP files only.
      if (!outcome.where.found() && !outcome.stopped && runner_.tracing() &&
          vision::DecodeBmp(ReadFileBytes(path).bytes.value_or("")).empty()) {
        outcome.why = NoPicture(name);
      }
      return outcome;
    }

    vision::BmpImage capture = vision::CaptureForSearch(ops_.desktop(), background, bound());
    // An empty capture still goes to the search, which then finds nothing.
    std::string why;
    if (capture.empty()) why = background ? "no capture of the bound window" : "no capture of the screen";
    FileBytes picture = ReadFileBytes(path);
    if (!picture.bytes) return SearchOutcome::Failed("cannot read data/" + name + ": " + picture.error);

    // Modes A and C (and the template match) search the rectangle cut
    // out of the capture; B searches the whole capture within it.
    bool cropped = false;
    auto crop = [&] {
      if (range.whole) return;
      capture = vision::CropImage(capture, range.left, range.top, range.right - range.left, range.bottom - range.top);
      cropped = true;
    };
    SearchResult found;
    StopCheck check = stop.check();
    switch (mode) {
      case PictureMode::RowStrips:
        crop();
        found = vision::RowStripSearch(capture, *picture.bytes, check);
        break;
      case PictureMode::Tolerance: {
        uint32_t left = static_cast<uint32_t>(range.left), top = static_cast<uint32_t>(range.top);
        uint32_t right = static_cast<uint32_t>(range.right), bottom = static_cast<uint32_t>(range.bottom);
        if (range.whole) {
          left = top = 0;
          right = static_cast<uint32_t>(vision::ImageWidth(capture));
          bottom = static_cast<uint32_t>(vision::ImageHeight(capture));
        }
        vision::ToleranceResult result = vision::TolerancePixelSearch(capture, *picture.bytes, left, top, right,
                                                                      bottom, "111111", query->similarity, 0, check);
        if (result.code == 1) found = result.point;
        break;
      }
      case PictureMode::RandomAnchors:
        crop();
        found = vision::RandomAnchorSearch(capture, *picture.bytes, query->similarity, true, query->similarity, true,
                                           {}, check);
        break;
      case PictureMode::Dm:  // searched above
        break;
      case PictureMode::TemplateMatch: {
        // Template matching through the vision bridge, which reads the
        // capture from a file of its own. The bridge's match is one call
        // that cannot be interrupted; a stop is seen before it.
        crop();
        if (StopAsked(check)) return stop.outcome({});
        std::optional<vision::TemporaryCaptureFile> file = vision::TemporaryCaptureFile::Write(capture);
        if (!file) return SearchOutcome::Failed("cannot write the capture to the temporary folder");
        found = vision::TemplateMatchSearch(file->path().string(), path.string(), query->similarity / 100.0);
        break;
      }
    }
    SearchOutcome outcome = stop.outcome(found);
    if (outcome.stopped) return outcome;
    if (!found.found() && runner_.tracing() && why.empty() && vision::DecodeImage(*picture.bytes).empty()) {
      why = NoPicture(name);
    }
    if (cropped && found.found()) {
      outcome.where.x = static_cast<int32_t>(int64_t{found.x} + range.left);
      outcome.where.y = static_cast<int32_t>(int64_t{found.y} + range.top);
    }
    if (!found.found()) outcome.why = std::move(why);
    return outcome;
  }

  input::InputOps& ops_;
  plugins::DmComponent& dm_;
};

}  // namespace

RunNeeds NeedsOf(const RowStore& rows) {
  return rows.inspect([](const PackedRows& all) {
    RunNeeds needs;
    for (size_t i = 0; i < all.size(); ++i) {
      std::string_view command = all.cell(i, kCommandColumn);
      if (command == "找色" || command == "多点找色" || command == "找字" || command == "次时代识别") {
        needs.screen = true;
      } else if (command == "找图") {
        // A row whose query cannot be read searches nothing.
        std::optional<PictureQuery> query = ParsePictureQuery(all.cell(i, ParamColumn(2)));
        if (!query) continue;
        needs.screen = true;
        PictureMode mode = query->kind();
        needs.palette = needs.palette || mode == PictureMode::RowStrips;
        needs.template_match = needs.template_match || mode == PictureMode::TemplateMatch;
      }
    }
    return needs;
  });
}

int32_t ApplyFindResult(ScriptRunner& runner, input::InputOps& ops, int32_t row, SearchResult found,
                        bool background) {
  RowStore& rows = runner.rows();
  if (!found.found()) {
    FindAction failure = ParseFindAction(rows.text(row, ParamColumn(4)));
    return failure.kind == FindAction::Kind::Bookmark ? FindBookmark(rows, failure.bookmark) : -1;
  }
  FindAction action = ParseFindAction(rows.text(row, ParamColumn(3)));
  platform::Point at{static_cast<int32_t>(int64_t{found.x} + action.dx),
                     static_cast<int32_t>(int64_t{found.y} + action.dy)};
  switch (action.kind) {
    case FindAction::Kind::Bookmark: return FindBookmark(rows, action.bookmark);
    case FindAction::Kind::Mouse:
      if (background) {
        ops.PostMouseAction(runner.boundWindow(), at.x, at.y, input::ParsePostedButton(action.button),
                            input::ParsePostedKind(action.action));
      } else {
        ops.MoveTo(runner.inputMode(), at.x, at.y);
        ops.MouseAction(runner.inputMode(), action.button, action.action);
      }
      return -1;
    case FindAction::Kind::Move:
      // Also on a background row: the real cursor moves.
      ops.MoveTo(runner.inputMode(), at.x, at.y);
      return -1;
    case FindAction::Kind::None: return -1;
  }
  return -1;
}

CommandGroup FindCommands(ScriptRunner& runner, input::InputOps& ops, plugins::DmComponent& dm) {
  auto h = std::make_shared<FindHandlers>(runner, ops, dm);
  return {
      {"找图", Bind(h, &FindHandlers::findPicture)},
      {"找色", Bind(h, &FindHandlers::findColour)},
      {"多点找色", Bind(h, &FindHandlers::findMultiColour)},
      {"找字", Bind(h, &FindHandlers::findText)},
      {"绑定字库", Bind(h, &FindHandlers::bindFontLibrary)},
      {"置字库", Bind(h, &FindHandlers::useFontLibrary)},
  };
}


}  // namespace quillon
