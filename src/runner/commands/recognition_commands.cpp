#include "runner/commands/recognition_commands.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/project/workspace.h"
#include "core/rows/row_texts.h"
#include "plugins/components.h"
#include "runner/commands/row_handlers.h"
#include "vision/capture.h"
#include "vision/crop.h"

namespace quillon {
namespace {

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

CommandGroup RecognitionCommands(ScriptRunner& runner, plugins::Recognizer& recognizer) {
  auto h = std::make_shared<RecognitionHandlers>(runner, recognizer);
  return {
      {"次时代载入", Bind(h, &RecognitionHandlers::load)},
      {"次时代识别", Bind(h, &RecognitionHandlers::recognise)},
  };
}

}  // namespace quillon
