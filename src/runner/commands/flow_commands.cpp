#include "runner/commands/flow_commands.h"

#include <cmath>
#include <ctime>
#include <limits>
#include <memory>

#include "core/rows/params.h"
#include "core/rows/row_store.h"
#include "runner/commands/row_handlers.h"

namespace quillon {

std::string Arithmetic(int32_t a, std::string_view op, int32_t b) {
  // Sums, differences and products of two 32-bit numbers are exact in 64
  // bits, so even products beyond double precision print every digit.
  if (op == "+") return std::to_string(int64_t{a} + b);
  if (op == "-") return std::to_string(int64_t{a} - b);
  if (op == "*") return std::to_string(int64_t{a} * b);
  if (b == 0) return "0";
  double quotient = std::trunc(static_cast<double>(a) / static_cast<double>(b));
  // Only INT32_MIN / -1 leaves the 32-bit range; it keeps the largest value.
  if (quotient > std::numeric_limits<int32_t>::max()) return std::to_string(std::numeric_limits<int32_t>::max());
  return std::to_string(static_cast<int32_t>(quotient));
}

std::string ClockValue() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The local wall-clock time read as if it were UTC, less eight hours: on
  // a machine in UTC+8 this is the Unix time.
  int64_t seconds = static_cast<int64_t>(timegm(&local)) - 8 * 3600;
  return std::to_string(seconds).substr(0, 10);
}

namespace {

class FlowHandlers : public RowHandlers {
 public:
  explicit FlowHandlers(ScriptRunner& runner) : RowHandlers(runner) {}

  bool stopped() const { return runner_.stopRequested(); }

  int32_t wait(int32_t row) {
    int64_t amount = number(row, 1);
    std::string unit = param(row, 2);
    int64_t total = unit == "毫秒" ? amount : unit == "秒" ? amount * 1000 : amount * 60000;
    // A long wait goes in slices of 500 ms so a stop ends it within half a second.
    int64_t rest = total % 500;
    int64_t slices = (total - rest) / 500;
    runner_.PumpingWait(static_cast<int>(rest));
    if (stopped()) return -1;
    for (int64_t k = 0; k < slices; ++k) {
      // A pause holds the wait between its slices: the rest is waited after.
      runner_.pauseInsideRow();
      runner_.PumpingWait(500);
      if (stopped()) return -1;
    }
    return -1;
  }

  int32_t jumpToBookmark(int32_t row) { return jump(param(row, 1)); }

  int32_t countAndTest(int32_t row) {
    int64_t target = number(row, 1);
    std::string op = param(row, 2);
    bool reset = param(row, 3) == kTrue;
    int64_t count = int64_t{ParseInt(rows_.text(row, kOutputColumn))} + 1;
    bool holds = op == "=" ? count == target : op == ">" ? count > target : count < target;
    if (!holds) {
      setOutput(row, std::to_string(count));
      return -1;
    }
    setOutput(row, reset ? "0" : std::to_string(count));
    return jump(param(row, 4));
  }

  int32_t assign(int32_t row) {
    std::string value = param(row, 2);
    if (value == "#取剪辑版") {
      value = runner_.desktop().clipboardText();
      setOutput(row, value);
    }
    runner_.variables().set(param(row, 1), std::move(value));
    return -1;
  }

  int32_t testVariable(int32_t row) {
    std::string value = variable(param(row, 1));
    setOutput(row, value);
    bool equal = value == param(row, 3);
    bool holds = param(row, 2) == "=" ? equal : !equal;
    return holds ? jump(param(row, 4)) : -1;
  }

  int32_t variableToClipboard(int32_t row) {
    runner_.desktop().setClipboardText(variable(param(row, 1)));
    return -1;
  }

  int32_t jumpBack(int32_t) {
    int32_t back = runner_.returnPosition();
    runner_.setReturnPosition(-1);
    return back;
  }

  int32_t clock(int32_t row) { return store(row, param(row, 1), ClockValue()); }

  int32_t arithmetic1(int32_t row) {
    int32_t a = ParseInt(variable(param(row, 3)));
    int32_t b = number(row, 4);
    return store(row, param(row, 1), Arithmetic(a, param(row, 2), b));
  }

  int32_t arithmetic2(int32_t row) {
    int32_t a = ParseInt(variable(param(row, 2)));
    int32_t b = ParseInt(variable(param(row, 4)));
    return store(row, param(row, 1), Arithmetic(a, param(row, 3), b));
  }

  int32_t compare(int32_t row) {
    int32_t h = ParseInt(variable(param(row, 1)));
    int32_t l = param(row, 5) == "数值" ? number(row, 3) : ParseInt(variable(param(row, 3)));
    setOutput(row, "");
    std::string op = param(row, 2);
    bool holds = op == "<"   ? h < l
                 : op == ">" ? h > l
                 : op == "=" ? h == l
                 : op == "≥" ? h >= l
                 : op == "≤" ? h <= l
                             : h != l;
    setOutput(row, holds ? kTrue : kFalse);
    return holds ? jump(param(row, 4)) : -1;
  }

  int32_t globalDelay(int32_t row) {
    int32_t delay = number(row, 1);
    runner_.setGlobalDelay(delay > 0 ? delay : 0);
    return -1;
  }

 private:
  int32_t store(int32_t row, std::string_view name, std::string value) {
    setOutput(row, value);
    runner_.variables().set(name, std::move(value));
    return -1;
  }
};

}  // namespace

CommandGroup FlowCommands(ScriptRunner& runner) {
  auto handlers = std::make_shared<FlowHandlers>(runner);
  auto bind = [handlers](int32_t (FlowHandlers::*method)(int32_t)) { return Bind(handlers, method); };
  return {
      {"等待", bind(&FlowHandlers::wait)},
      {"跳到书签", bind(&FlowHandlers::jumpToBookmark)},
      {"累加判断", bind(&FlowHandlers::countAndTest)},
      {"变量赋值", bind(&FlowHandlers::assign)},
      {"变量判断", bind(&FlowHandlers::testVariable)},
      {"变量置剪辑版", bind(&FlowHandlers::variableToClipboard)},
      {"跳回原位", bind(&FlowHandlers::jumpBack)},
      {"取电脑时间", bind(&FlowHandlers::clock)},
      {"赋值1", bind(&FlowHandlers::arithmetic1)},
      {"赋值2", bind(&FlowHandlers::arithmetic2)},
      {"变量对比", bind(&FlowHandlers::compare)},
      {"全局延时", bind(&FlowHandlers::globalDelay)},
  };
}

}  // namespace quillon
