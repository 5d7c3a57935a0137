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

class FindHandlers : public RowHandlers {
 public:
  FindHandlers(ScriptRunner& runner, input::InputOps& ops, plugins::DmComponent& dm)
      : RowHandlers(runner), ops_(ops), dm_(dm) {}

  int32_t findPicture(int32_t row) {
    bool background = this->background(row);
    SearchResult found = searchPicture(row, background);
    return finish(row, found, background);
  }

  int32_t findColour(int32_t row) {
    bool background = this->background(row);
    std::string colour = param(row, 1);
    std::optional<platform::Rect> region = colourRegion(row, colour);
    if (!region) return finish(row, {}, background);
    return finish(row, ParsePoint(dm_.FindColorE(*region, colour, similarity_, 0, stopCheck())), background);
  }

  int32_t findMultiColour(int32_t row) {
    bool background = this->background(row);
    std::string colours = param(row, 1);
    std::optional<platform::Rect> region = colourRegion(row, colours);
    if (!region) return finish(row, {}, background);
    MultiColour multi = ParseMultiColour(colours);
    return finish(row,
                  ParsePoint(dm_.FindMultiColorE(*region, multi.first, multi.offsets, similarity_, 0, stopCheck())),
                  background);
  }

  int32_t findText(int32_t row) {
    std::string key = param(row, 2);
    std::optional<TextQuery> query = ParseTextQuery(key);
    SearchResult found;
    if (!query) {
      why_ = "malformed parameters \"" + key + "\"";
    } else if (!dm_.enabled()) {
      why_ = kDmNotEnabled;
    } else {
      // No whole-screen rule here: "0,0,0,0" is an empty rectangle.
      platform::Rect region{query->range.left, query->range.top, query->range.right, query->range.bottom};
      found = dm_.FindStr(region, param(row, 1), query->colour, query->similarity / 100.0, stopCheck());
    }
    // Text rows are always foreground rows.
    return finish(row, found, false);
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

  // The stop check of the current row's search: it remembers when it said
  // stop.
  StopCheck stopCheck() {
    stopped_ = false;
    return [this] { return stopped_ = stopped_ || runner_.stopRequested(); };
  }

  // Ends a find row: the trace says what came of it, then the result's
  // action runs. A search given up for a stop has no result to act on.
  int32_t finish(int32_t row, SearchResult found, bool background) {
    if (std::exchange(stopped_, false)) {
      runner_.traceNote("stopped");
      why_.clear();
      return -1;
    }
    if (runner_.tracing()) {
      if (found.found()) {
        runner_.traceNote("found at " + std::to_string(found.x) + "," + std::to_string(found.y));
      } else if (!why_.empty()) {
        runner_.traceNote("not found", why_);
      } else {
        runner_.traceNote(background ? "not found in the bound window" : "not found on the screen");
      }
    }
    why_.clear();
    return ApplyFindResult(runner_, ops_, row, found, background);
  }

  // A search that could not be made: nothing found, and why for the trace.
  SearchResult notFound(std::string why) {
    why_ = std::move(why);
    return {};
  }

  // The region of a colour row, with its similarity kept in `similarity_`;
  // nothing when the row cannot search.
  std::optional<platform::Rect> colourRegion(int32_t row, const std::string& colour) {
    std::string text = param(row, 2);
    std::optional<ColourQuery> query = ParseColourQuery(text);
    if (colour.empty()) {
      why_ = "no colour";
    } else if (!query) {
      why_ = "malformed parameters \"" + text + "\"";
    } else if (!dm_.enabled()) {
      why_ = kDmNotEnabled;
    } else {
      similarity_ = query->similarity / 100.0;
      return screenRegion(query->range);
    }
    return std::nullopt;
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

  // "x|y" as the colour searches give it; anything else is not found.
  static SearchResult ParsePoint(std::string_view text) {
    std::vector<std::string_view> xy = Split(text, "|");
    if (xy.size() != 2) return {};
    return {ParseInt(xy[0]), ParseInt(xy[1])};
  }

  int32_t libraryResult(int32_t row, std::optional<bool> ok) {
    const char* result = !ok ? "大漠未启用" : *ok ? "成功" : "失败";
    runner_.traceNote(result);
    setOutput(row, result);
    return -1;
  }

  SearchResult searchPicture(int32_t row, bool background) {
    std::string name = param(row, 1);
    std::filesystem::path path = runner_.project().dataFolder() / name;
    if (!IsRegularFile(path)) return notFound("no file data/" + name);
    std::string text = param(row, 2);
    std::optional<PictureQuery> query = ParsePictureQuery(text);
    if (!query) return notFound("malformed parameters \"" + text + "\"");
    const SearchRange& range = query->range;

    if (query->mode == "M") {
      // The Dm component reads the picture file and the screen itself.
      if (!dm_.enabled()) return notFound(kDmNotEnabled);
      SearchResult found = dm_.FindPic(screenRegion(range), path.string(), "111111", query->similarity / 100.0, 0,
                                       stopCheck());
      // It reads BMP files only.
      if (!found.found() && !stopped_ && runner_.tracing() &&
          vision::DecodeBmp(ReadFileBytes(path).bytes.value_or("")).empty()) {
        return notFound(NoPicture(name));
      }
      return found;
    }

    vision::BmpImage capture = vision::CaptureForSearch(ops_.desktop(), background, bound());
    // An empty capture still goes to the search, which then finds nothing.
    if (capture.empty()) why_ = background ? "no capture of the bound window" : "no capture of the screen";
    FileBytes picture = ReadFileBytes(path);
    if (!picture.bytes) return notFound("cannot read data/" + name + ": " + picture.error);

    // Modes A and C (and the template match) search the rectangle cut
    // out of the capture; B searches the whole capture within it.
    bool cropped = false;
    auto crop = [&] {
      if (range.whole) return;
      capture = vision::CropImage(capture, range.left, range.top, range.right - range.left, range.bottom - range.top);
      cropped = true;
    };
    SearchResult found;
    StopCheck stop = stopCheck();
    if (query->mode == "A") {
      crop();
      found = vision::RowStripSearch(capture, *picture.bytes, stop);
    } else if (query->mode == "B") {
      uint32_t left = static_cast<uint32_t>(range.left), top = static_cast<uint32_t>(range.top);
      uint32_t right = static_cast<uint32_t>(range.right), bottom = static_cast<uint32_t>(range.bottom);
      if (range.whole) {
        left = top = 0;
        right = static_cast<uint32_t>(vision::ImageWidth(capture));
        bottom = static_cast<uint32_t>(vision::ImageHeight(capture));
      }
      vision::ToleranceResult result = vision::TolerancePixelSearch(capture, *picture.bytes, left, top, right, bottom,
                                                                    "111111", query->similarity, 0, stop);
      if (result.code == 1) found = result.point;
    } else if (query->mode == "C") {
      crop();
      found = vision::RandomAnchorSearch(capture, *picture.bytes, query->similarity, true, query->similarity, true, {},
                                         stop);
    } else {
      // Every other letter: template matching through the vision bridge,
      // which reads the capture from a file of its own. The bridge's match
      // is one call that cannot be interrupted; a stop is seen before it.
      crop();
      if (StopAsked(stop)) return {};
      std::optional<vision::TemporaryCaptureFile> file = vision::TemporaryCaptureFile::Write(capture);
      if (!file) return notFound("cannot write the capture to the temporary folder");
      found = vision::TemplateMatchSearch(file->path().string(), path.string(), query->similarity / 100.0);
    }
    if (!found.found() && runner_.tracing() && why_.empty() && vision::DecodeImage(*picture.bytes).empty()) {
      return notFound(NoPicture(name));
    }
    if (cropped && found.found()) {
      found.x = static_cast<int32_t>(int64_t{found.x} + range.left);
      found.y = static_cast<int32_t>(int64_t{found.y} + range.top);
    }
    return found;
  }

  input::InputOps& ops_;
  plugins::DmComponent& dm_;
  double similarity_ = 0;
  std::string why_;  // why the current row could not search, for the trace
  bool stopped_ = false;  // the current row's search gave up for a stop
};

class RecognitionHandlers : public RowHandlers {
 public:
  RecognitionHandlers(ScriptRunner& runner, plugins::Recognizer& recognizer)
      : RowHandlers(runner), recognizer_(recognizer) {}

  int32_t load(int32_t row) {
    // Whether the file is there is the recogniser's matter: it gives 0.
    std::filesystem::path path = runner_.project().dataFolder() / param(row, 1);
    std::string number = std::to_string(recognizer_.LoadCdsFromFile(path.string(), param(row, 2)));
    runner_.traceNote("library number " + number);
    runner_.variables().set(param(row, 3), number);
    setOutput(row, number);
    return -1;
  }

  int32_t recognise(int32_t row) {
    platform::Desktop& desktop = runner_.desktop();
    vision::BmpImage image = vision::CaptureScreen(desktop);
    if (image.empty()) {
      platform::Size screen = desktop.screenSize();
      image = vision::ScreenCaptureFallback(desktop, screen.width, screen.height, 0);
    }
    std::string range_text = param(row, 3);
    if (range_text != "0,0,0,0") {
      std::optional<SearchRange> range = ParseSearchRange(range_text);
      if (!range) {
        runner_.traceNote("refused", "malformed range \"" + range_text + "\"");
        setOutput(row, "范围出错");
        return -1;
      }
      image = vision::CropImage(image, range->left, range->top, range->right - range->left, range->bottom - range->top);
    }
    int32_t library = ParseInt(variable(param(row, 1)));
    // A recogniser that writes nothing leaves the 32 spaces its result
    // starts as.
    std::string text = recognizer_.GetVcodeFromBuffer(library, image).value_or(std::string(32, ' '));
    text = std::string(FirstCharacters(text, 32));
    runner_.traceNote("recognised \"" + text + "\"");
    runner_.variables().set(param(row, 2), text);
    setOutput(row, text);
    return -1;
  }

 private:
  plugins::Recognizer& recognizer_;
};

}  // namespace

// Template matching is every mode letter but A, B, C and M.
bool HasTemplateMatchRow(const RowStore& rows) {
  return rows.inspect([](const PackedRows& all) {
    for (size_t i = 0; i < all.size(); ++i) {
      if (all.cell(i, kCommandColumn) != "找图") continue;
      std::optional<PictureQuery> query = ParsePictureQuery(all.cell(i, ParamColumn(2)));
      if (query && query->mode != "A" && query->mode != "B" && query->mode != "C" && query->mode != "M") return true;
    }
    return false;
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
  // The vision library of template matching takes a while to load: a run
  // whose script has such rows loads it while its first rows play.
  runner.addRunStartHook([&runner] {
    if (HasTemplateMatchRow(runner.rows())) vision::PreloadBridge();
  });
  return {
      {"找图", Bind(h, &FindHandlers::findPicture)},
      {"找色", Bind(h, &FindHandlers::findColour)},
      {"多点找色", Bind(h, &FindHandlers::findMultiColour)},
      {"找字", Bind(h, &FindHandlers::findText)},
      {"绑定字库", Bind(h, &FindHandlers::bindFontLibrary)},
      {"置字库", Bind(h, &FindHandlers::useFontLibrary)},
  };
}

CommandGroup RecognitionCommands(ScriptRunner& runner, plugins::Recognizer& recognizer) {
  auto h = std::make_shared<RecognitionHandlers>(runner, recognizer);
  return {
      {"次时代载入", Bind(h, &RecognitionHandlers::load)},
      {"次时代识别", Bind(h, &RecognitionHandlers::recognise)},
  };
}

}  // namespace quillon
