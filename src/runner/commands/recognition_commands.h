#pragma once

#include "runner/command_set.h"

namespace quillon {

class ScriptRunner;
namespace plugins {
class Recognizer;
}

// "次时代载入" and "次时代识别", through the character recogniser.
CommandGroup RecognitionCommands(ScriptRunner& runner, plugins::Recognizer& recognizer);

}  // namespace quillon
