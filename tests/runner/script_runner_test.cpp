#include "runner/script_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "support/runner_fixture.h"
#include "support/wait_until.h"

namespace quillon {
namespace {

using testing::Row;
using Loop = testing::RunnerTest;

TEST_F(Loop, EmptyScriptClearsVariablesWithoutShowingRunning) {
  runner.variables().set("x", "1");
  run();
  EXPECT_EQ(recorder.captions(), (std::vector<std::string>{"已停止"}));
  EXPECT_TRUE(runner.variables().all().empty());
  EXPECT_EQ(runner.running(), false);
}

TEST_F(Loop, RowsWithoutJumpsRunOnceEach) {
  script({Row({"", "变量赋值", "a", "1"}), Row({"mark"}), Row({"", "no such command"})});
  rows.setText(1, kOutputColumn, "stale");
  run();
  EXPECT_EQ(recorder.rows(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(recorder.captions(), (std::vector<std::string>{"运行中", "已停止"}));
  EXPECT_EQ(output(1), "");
  EXPECT_EQ(runner.variables().get("a"), "1");
}

TEST_F(Loop, EndlessLoopEndsAtTheNextTestAfterStop) {
  script({Row({"x"}), Row({"", "跳到书签", "x"})});
  runner.StartRun();
  ASSERT_TRUE(testing::WaitUntil([&] { return recorder.rows().size() > 4; }));
  runner.StopRun();
  ASSERT_TRUE(runner.waitUntilIdle(std::chrono::seconds(5)));
  std::vector<int> seen = recorder.rows();
  ASSERT_GT(seen.size(), 4u);
  for (size_t k = 0; k < seen.size(); ++k) ASSERT_EQ(seen[k], static_cast<int>(k % 2));
}

TEST_F(Loop, JumpOutsideTheRowsEndsTheRun) {
  // A jump from the last row makes the return position one past the end.
  script({Row({"", "跳到书签", "b"}), Row({"", "跳回原位"}), Row({"b"}), Row({"", "跳回原位"})});
  run();
  EXPECT_EQ(recorder.rows(), (std::vector<int>{0, 2, 3, 1}));
}

TEST_F(Loop, JumpBackAsFirstRowDoesNotJump) {
  script({Row({"", "跳回原位"}), Row({"", "变量赋值", "a", "1"})});
  run();
  EXPECT_EQ(recorder.rows(), (std::vector<int>{0, 1}));
}

TEST_F(Loop, GlobalDelayPausesBeforeEveryRowAndOutlivesTheRun) {
  script({Row({"", "全局延时", "1000"}), Row({}), Row({}), Row({}), Row({})});
  run();
  EXPECT_EQ(desktop.log("wait").size(), 4u);
  rows.removeRow(0);
  desktop.clearLog();
  run();
  EXPECT_EQ(desktop.log("wait"), std::vector<std::string>(4, "wait 1000"));
  EXPECT_EQ(runner.globalDelay(), 1000);
}

TEST_F(Loop, StartHooksRunAfterTheResetsInOrder) {
  std::vector<std::string> calls;
  runner.addRunStartHook([&] { calls.push_back("first " + std::to_string(static_cast<int>(runner.inputMode()))); });
  runner.addRunStartHook([&] { calls.push_back("second " + std::to_string(runner.variables().all().size())); });
  runner.setInputMode(input::InputMode::Dm);
  runner.variables().set("v", "x");
  run();
  EXPECT_EQ(calls, (std::vector<std::string>{"first 0", "second 0"}));
}

TEST_F(Loop, BackgroundProjectNeedsALiveBoundWindow) {
  script({Row({"", "变量赋值", "a", "1"})});
  workspace.setBackground(true);
  runner.StartRun();
  runner.setBoundWindow(77);
  runner.StartRun();
  EXPECT_FALSE(runner.busy());
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"错误|请先绑定窗口句柄",
                                                         "错误|当前绑定的窗口句柄已失效 请重新绑定！"}));
  desktop.addWindow(77);
  run();
  EXPECT_EQ(runner.variables().get("a"), "1");
}

TEST_F(Loop, ClosedBoundWindowEndsTheRunWithAMessage) {
  workspace.setBackground(true);
  desktop.addWindow(4242);
  runner.setBoundWindow(4242);
  runner.commands().add("close window", [&](int32_t) {
    desktop.closeWindow(4242);
    return -1;
  });
  script({Row({"", "close window"}), Row({"", "变量赋值", "a", "1"})});
  run();
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"错误|该句柄错误4242,窗口是否已被关闭！"}));
  EXPECT_EQ(runner.variables().get("a"), "");
  EXPECT_EQ(recorder.captions().back(), "已停止");
}

TEST_F(Loop, TwoStartsMakeOneRun) {
  std::atomic<int> executed{0};
  runner.commands().add("count", [&](int32_t) {
    ++executed;
    return -1;
  });
  script({Row({"", "count"}), Row({"", "等待", "300", "毫秒"})});
  desktop.real_waits = true;
  runner.StartRun();
  runner.StartRun();
  ASSERT_TRUE(runner.waitUntilIdle(std::chrono::seconds(5)));
  EXPECT_EQ(executed.load(), 1);
}

TEST_F(Loop, StartWhileAStoppedRunFinishesItsRowIsIgnored) {
  std::atomic<bool> release{false};
  std::atomic<int> entered{0};
  runner.commands().add("block", [&](int32_t) {
    ++entered;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return -1;
  });
  script({Row({"", "block"})});
  runner.StartRun();
  while (entered == 0) std::this_thread::yield();
  runner.StopRun();
  runner.StartRun();  // the first worker is still inside its row
  EXPECT_TRUE(runner.busy());
  release = true;
  ASSERT_TRUE(runner.waitUntilIdle(std::chrono::seconds(5)));
  EXPECT_EQ(entered.load(), 1);
  release = false;
  std::thread releaser([&] {
    while (entered < 2) std::this_thread::yield();
    release = true;
  });
  run();  // once it has finished, a start works again
  releaser.join();
  EXPECT_EQ(entered.load(), 2);
}

TEST_F(Loop, ARowThatThrowsStopsTheRunAndLosesNothing) {
  runner.commands().add("throw", [](int32_t) -> int32_t { throw std::runtime_error("boom"); });
  runner.commands().add("throw anything", [](int32_t) -> int32_t { throw 42; });
  script({Row({"", "变量赋值", "a", "1"}), Row({"", "throw"}), Row({"", "变量赋值", "b", "2"})});
  run();
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"错误|第2行「throw」出错，运行已停止：\r\nboom"}));
  EXPECT_EQ(recorder.captions(), (std::vector<std::string>{"运行中", "已停止"}));
  EXPECT_EQ(runner.variables().get("a"), "1");
  EXPECT_EQ(runner.variables().get("b"), "");
  EXPECT_EQ(testing::RowsText(rows), ",变量赋值,a,1|,throw|,变量赋值,b,2");
  EXPECT_FALSE(runner.running());

  dialogs.messages.clear();
  rows.setText(1, kCommandColumn, "throw anything");
  run();  // the next run starts as usual
  EXPECT_EQ(dialogs.messages, (std::vector<std::string>{"错误|第2行「throw anything」出错，运行已停止：\r\nunknown error"}));
  EXPECT_EQ(runner.variables().get("a"), "1");
}

// Waits (bounded) until the condition holds.
template <typename Condition>
bool Eventually(Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST_F(Loop, BreakpointsPauseBeforeTheirRowAndStepsRunOneRow) {
  script({Row({"", "变量赋值", "a", "0"}), Row({"", "变量赋值", "a", "1"}), Row({"", "变量赋值", "a", "2"}),
          Row({"", "变量赋值", "a", "3"})});
  runner.setBreakpoints({2});
  runner.StartRun();
  ASSERT_TRUE(Eventually([&] { return runner.paused(); }));
  EXPECT_EQ(recorder.rows(), (std::vector<int>{0, 1, 2}));  // row 2 shown, not run
  EXPECT_EQ(recorder.captions().back(), "已暂停");
  runner.Step();  // row 2, then a pause before row 3
  ASSERT_TRUE(Eventually([&] { return recorder.rows().size() == 5 && runner.paused(); }));
  EXPECT_EQ(recorder.rows(), (std::vector<int>{0, 1, 2, 2, 3}));
  runner.Resume();
  ASSERT_TRUE(runner.waitUntilIdle(std::chrono::seconds(5)));
  EXPECT_EQ(runner.variables().get("a"), "3");
  EXPECT_EQ(recorder.captions().back(), "已停止");
}

TEST_F(Loop, ARunFromARowStartsThere) {
  script({Row({"", "变量赋值", "a", "0"}), Row({"", "变量赋值", "b", "1"}), Row({"", "变量赋值", "c", "2"})});
  runner.StartRun(1);
  ASSERT_TRUE(runner.waitUntilIdle(std::chrono::seconds(5)));
  EXPECT_EQ(recorder.rows(), (std::vector<int>{1, 2}));
  EXPECT_EQ(runner.variables().get("a"), "");
}

TEST_F(Loop, APauseHoldsALongWaitAndAStopEndsItAtOnce) {
  desktop.real_waits = true;
  script({Row({"", "等待", "30", "秒"}), Row({"", "变量赋值", "after", "1"})});
  runner.StartRun();
  ASSERT_TRUE(Eventually([&] { return runner.busy() && !recorder.rows().empty(); }));
  runner.Pause();
  ASSERT_TRUE(Eventually([&] { return runner.paused(); }));  // inside the wait
  runner.StopRun();
  ASSERT_TRUE(runner.waitUntilIdle(std::chrono::seconds(2)));
  EXPECT_EQ(runner.variables().get("after"), "");
  EXPECT_EQ(recorder.captions().back(), "已停止");
}

TEST_F(Loop, TimePausedInsideARowIsNotItsTime) {
  runner.keepRowStats(true);
  runner.commands().add("hold", [&](int32_t) -> int32_t {
    runner.Pause();
    runner.pauseInsideRow();
    return -1;
  });
  script({Row({"", "hold"})});
  runner.StartRun();
  ASSERT_TRUE(Eventually([&] { return runner.paused(); }));
  // The time the row waits paused, made long beside anything else it does.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  runner.Resume();
  ASSERT_TRUE(runner.waitUntilIdle(std::chrono::seconds(5)));
  std::vector<ScriptRunner::RowStat> stats = runner.rowStats();
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0].count, 1);
  EXPECT_LT(stats[0].milliseconds, 500);
}

// The trace's lines without their times.
std::vector<std::string> Untimed(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) out.push_back(line.substr(0, line.rfind(" (")));
  return out;
}

TEST_F(Loop, TraceGivesEveryRowItsOutcomeAndTime) {
  std::vector<std::string> lines;
  runner.setTraceSink([&](const RowTrace& row) { lines.push_back(row.line()); });
  runner.commands().add("throw", [](int32_t) -> int32_t { throw std::runtime_error("boom"); });
  script({Row({"top"}), Row({"", "累加判断", "2", "<", "假", "top"}), Row({}), Row({"", "no such"}),
          Row({"", "DD字符输入", "v"}), Row({"", "throw"}), Row({"", "等待", "1", "毫秒"})});
  run();
  EXPECT_EQ(Untimed(lines), (std::vector<std::string>{
                                "row 1 (bookmark top): done",
                                "row 2 累加判断: jump to row 1",
                                "row 1 (bookmark top): done",
                                "row 2 累加判断: done",
                                "row 3 (empty row): done",
                                "row 4 no such: no such command, nothing done",
                                "row 5 DD字符输入: its input component is not the active one, nothing typed",
                                "row 6 throw: failed: boom",
                            }));
  for (const std::string& line : lines) EXPECT_TRUE(line.ends_with(" ms)")) << line;
}

}  // namespace
}  // namespace quillon
