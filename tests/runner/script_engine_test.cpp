#include "runner/script_engine.h"

#include <gtest/gtest.h>

#include <atomic>

#include "support/runner_fixture.h"

namespace quillon {
namespace {

using testing::Row;
using Log = std::vector<std::string>;
using Engine = testing::RunnerTest;

TEST_F(Engine, EveryCommandHasItsHandlerInTheOrderOfTheVocabulary) {
  // Commands whose handlers are still to come would be listed here.
  const std::vector<std::string> pending = {};
  std::vector<std::string> missing;
  for (std::string_view name : kCommandNames) {
    if (!runner.commands().lookup(name)) missing.emplace_back(name);
  }
  EXPECT_EQ(missing, pending);
  std::vector<std::string> order(kCommandNames.begin(), kCommandNames.end());
  EXPECT_EQ(runner.commands().names(), order);
}

TEST_F(Engine, RunStartResetsTheComponents) {
  run();
  EXPECT_EQ(recognizer.calls, (Log{"free all"}));
  EXPECT_TRUE(dm.calls.empty());  // never enabled: no library to select
  dm.ready = true;
  script({Row({"", "大漠"})});
  run();
  run();  // each run begins with normal input and font library 0
  EXPECT_EQ(dm.calls, (Log{"UseDict 0", "UseDict 0"}));
  EXPECT_EQ(runner.inputMode(), input::InputMode::Dm);
  EXPECT_EQ(recognizer.calls, (Log{"free all", "free all", "free all"}));
}

// Counts how often the engine readies the capture.
class PreparedDesktop : public platform::FakeDesktop {
 public:
  void prepareCapture() override { ++prepared; }
  std::atomic<int> prepared{0};
};

TEST(EnginePreparation, TheCaptureIsReadiedOnceAndBeforeTheEngineGoes) {
  testing::TempFolder home;
  RowStore rows;
  testing::ScriptedDialogs dialogs;
  PreparedDesktop desktop;
  ProjectWorkspace workspace(home.path(), rows, dialogs);
  {
    testing::RecordingComponents made;
    ScriptEngine engine(rows, workspace, dialogs, desktop, std::move(made.owned));
    rows.assign({Row({"", "找图", "p.bmp", "D90-0,0,0,0"})});
    engine.Prepare();  // another script: the capture is ready already
  }
  EXPECT_EQ(desktop.prepared.load(), 1);
}

}  // namespace
}  // namespace quillon
