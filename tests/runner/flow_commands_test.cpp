#include "runner/commands/flow_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <thread>

#include "support/runner_fixture.h"
#include "support/wait_until.h"

namespace quillon {
namespace {

using testing::Row;
using Flow = testing::RunnerTest;

TEST_F(Flow, WaitGoesInSlicesOfHalfASecond) {
  struct {
    const char* amount;
    const char* unit;
    size_t slices;
    const char* first;
  } cases[] = {
      {"1250", "毫秒", 2, "wait 250"},
      {"2", "秒", 4, "wait 0"},
      {"2", "分钟", 240, "wait 0"},
      {"1", "小时", 120, "wait 0"},  // any other unit counts minutes
      {"0", "毫秒", 0, "wait 0"},
      {"-700", "毫秒", 0, "wait -200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.amount) + c.unit);
    desktop.clearLog();
    script({Row({"", "等待", c.amount, c.unit})});
    run();
    std::vector<std::string> waits = desktop.log("wait");
    ASSERT_EQ(waits.size(), c.slices + 1);
    EXPECT_EQ(waits[0], c.first);
    for (size_t k = 1; k < waits.size(); ++k) EXPECT_EQ(waits[k], "wait 500");
  }
}

TEST_F(Flow, StopDuringAWaitEndsItAfterTheCurrentSlice) {
  desktop.real_waits = true;
  script({Row({"", "等待", "10", "分钟"}), Row({"", "变量赋值", "after", "1"})});
  runner.StartRun();
  // In the first slice of half a second.
  ASSERT_TRUE(testing::WaitUntil([&] { return desktop.log("wait").size() >= 2; }));
  runner.StopRun();
  size_t begun = desktop.log("wait").size();
  ASSERT_TRUE(runner.waitUntilIdle(std::chrono::seconds(20)));
  // The slice in progress ends, and at most the one just beginning.
  EXPECT_LE(desktop.log("wait").size(), begun + 1);
  EXPECT_EQ(runner.variables().get("after"), "");
}

TEST_F(Flow, CounterSequenceStepByStep) {
  script({Row({"", "累加判断", "3", ">", "真", "hit"}), Row({"hit"})});
  std::vector<std::string> seen;
  std::vector<int> next;
  const CommandHandler* counter = runner.commands().lookup("累加判断");
  ASSERT_NE(counter, nullptr);
  for (int pass = 0; pass < 5; ++pass) {
    next.push_back((*counter)(0));
    seen.push_back(output(0));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3", "0", "1"}));
  EXPECT_EQ(next, (std::vector<int>{-1, -1, -1, 1, -1}));
}

TEST_F(Flow, CounterOfEqualsJumpsOnceOnly) {
  script({Row({"", "累加判断", "3", "=", "假", "hit"}), Row({"hit"})});
  const CommandHandler* counter = runner.commands().lookup("累加判断");
  std::vector<int> next;
  for (int pass = 0; pass < 6; ++pass) next.push_back((*counter)(0));
  EXPECT_EQ(next, (std::vector<int>{-1, -1, 1, -1, -1, -1}));
  EXPECT_EQ(output(0), "6");
}

TEST(Arithmetic, ComputesAsTheCommandsDo) {
  struct {
    int32_t a;
    const char* op;
    int32_t b;
    const char* expected;
  } cases[] = {
      {7, "/", 2, "3"},
      {-7, "/", 2, "-3"},
      {5, "-", 9, "-4"},
      {0, "/", 0, "0"},
      {3, "÷", 0, "0"},
      {6, "x", 4, "1"},  // any other operator divides
      {2147483647, "+", 1, "2147483648"},
      {-2147483647 - 1, "/", -1, "2147483647"},
      {2147483647, "*", 2147483647, "4611686014132420609"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + c.op + std::to_string(c.b));
    EXPECT_EQ(Arithmetic(c.a, c.op, c.b), c.expected);
  }
}

TEST_F(Flow, VariableCommands) {
  script({
      Row({"", "赋值1", "x", "/", "unset", "0"}),               // 0
      Row({"", "变量赋值", "s", "abc"}),                          // 1
      Row({"", "赋值2", "y", "s", "+", "s"}),                     // 2
      Row({"", "变量赋值", "five", "5"}),                         // 3
      Row({"", "变量判断", "five", "=", "05", "skip"}),           // 4
      Row({"", "变量判断", "five", "≠", "05", "after"}),          // 5
      Row({"skip"}),                                              // 6
      Row({"", "变量赋值", "skipped", "1"}),                      // 7
      Row({"after"}),                                             // 8
      Row({"", "赋值1", "z", "*", "five", "-3"}),                 // 9
      Row({"", "变量置剪辑版", "z"}),                             // 10
      Row({"", "变量赋值", "clip", "#取剪辑版"}),                 // 11
  });
  run();
  EXPECT_EQ(runner.variables().get("x"), "0");
  EXPECT_EQ(runner.variables().get("y"), "0");
  EXPECT_EQ(output(4), "5");
  EXPECT_EQ(runner.variables().get("skipped"), "");
  EXPECT_EQ(output(9), "-15");
  EXPECT_EQ(desktop.clipboardText(), "-15");
  EXPECT_EQ(runner.variables().get("clip"), "-15");
  EXPECT_EQ(output(11), "-15");
  EXPECT_EQ(output(1), "");  // a plain assignment leaves its output column alone
}

TEST_F(Flow, CompareTable) {
  struct {
    const char* h;
    const char* op;
    const char* l;
    const char* kind;
    const char* expected;
  } cases[] = {
      {"3", "≤", "3", "数值", "真"},  {"2", "≥", "3", "数值", "假"}, {"2", "<", "3", "数值", "真"},
      {"2", ">", "3", "数值", "假"},  {"3", "=", "3", "数值", "真"}, {"3", "≠", "3", "数值", "假"},
      {"3", "?", "4", "数值", "真"},  {"4", "=", "4", "变量", "真"}, {"4", "=", "4", "", "真"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.h) + c.op + c.l + c.kind);
    // With kind "变量" the third cell names a variable, which holds l.
    script({Row({"", "变量赋值", "h", c.h}), Row({"", "变量赋值", c.l, c.l}),
            Row({"", "变量对比", "h", c.op, c.l, "yes", c.kind}), Row({"", "变量赋值", "no", "1"}),
            Row({"yes"})});
    run();
    EXPECT_EQ(output(2), c.expected);
    EXPECT_EQ(runner.variables().get("no"), std::string(c.expected) == "真" ? "" : "1");
  }
}

TEST_F(Flow, JumpBackReturnsBelowTheLastJump) {
  script({Row({"", "跳到书签", "sub"}),  // 0
          Row({"", "跳到书签", "end"}),  // 1
          Row({}), Row({}), Row({}),
          Row({"sub"}),             // 5
          Row({"", "跳回原位"}),    // 6
          Row({"", "跳回原位"}),    // 7: reached only through the return position 7
          Row({"end"})});           // 8
  run();
  EXPECT_EQ(recorder.rows(), (std::vector<int>{0, 5, 6, 1, 8}));
}

TEST_F(Flow, GlobalDelayOfZeroOrLessIsOff) {
  script({Row({"", "全局延时", "300"}), Row({"", "全局延时", "-5"}), Row({}), Row({})});
  run();
  EXPECT_EQ(runner.globalDelay(), 0);
  EXPECT_EQ(desktop.log("wait"), (std::vector<std::string>{"wait 300"}));
}

TEST_F(Flow, ClockCountsFromEightInTheMorning) {
  std::string before_tz = std::getenv("TZ") ? std::getenv("TZ") : "";
  setenv("TZ", "UTC", 1);
  tzset();
  int64_t expected = static_cast<int64_t>(std::time(nullptr)) - 8 * 3600;
  int64_t value = std::stoll(ClockValue());
  EXPECT_LE(std::abs(value - expected), 1);
  script({Row({"", "取电脑时间", "t"})});
  run();
  EXPECT_EQ(runner.variables().get("t"), output(0));
  EXPECT_LE(runner.variables().get("t").size(), 10u);
  if (before_tz.empty()) unsetenv("TZ"); else setenv("TZ", before_tz.c_str(), 1);
  tzset();
}

}  // namespace
}  // namespace quillon
