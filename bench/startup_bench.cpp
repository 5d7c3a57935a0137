// How soon a script's first input event reaches a window after quillon-run
// is launched, against xdotool launched to do the same, the two taking turns
// in one run; then the processor time of quillon-run on an empty script, on
// a script without searches, and on one with a search row, which readies the
// capture beside its first rows; last the resident memory of the program
// with its windows, idle.
//
//   bench_startup [rounds]
//
// Starts an Xvfb of its own (1920 x 1080) with the tests' probe window,
// which prints each pointer motion that reaches it.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "core/project/script_file.h"
#include "core/rows/script_row.h"
#include "support/subprocess.h"
#include "support/xvfb.h"

using namespace quillon;

namespace {

using Clock = std::chrono::steady_clock;

struct Finished {
  int status = -1;
  double cpu_ms = 0;  // user and system time of the process
};

// Starts a program with its output thrown away.
pid_t Launch(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

Finished Wait(pid_t pid) {
  Finished done;
  rusage usage{};
  if (pid > 0 && wait4(pid, &done.status, 0, &usage) == pid) {
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    done.cpu_ms = ms(usage.ru_utime) + ms(usage.ru_stime);
  }
  return done;
}

double ResidentMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::atof(line.c_str() + 6) / 1024;
  }
  return -1;
}

std::filesystem::path Project(const std::filesystem::path& root, const std::string& name,
                              const std::vector<ScriptRow>& rows) {
  std::filesystem::path folder = root / name;
  std::filesystem::create_directories(folder / "data");
  SaveScriptFile(rows, folder / "脚本.edb");
  return folder;
}

// The milliseconds from launching `argv` to the probe's first motion line,
// or a negative number when none came.
double ToFirstMotion(testing::Subprocess& probe, const std::vector<std::string>& argv) {
  // Lines of the launch before are left behind.
  while (probe.readLine(std::chrono::milliseconds(20))) {
  }
  Clock::time_point start = Clock::now();
  pid_t pid = Launch(argv);
  double ms = -1;
  while (std::optional<std::string> line = probe.readLine(std::chrono::seconds(5))) {
    if (line->starts_with("motion")) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
  }
  Wait(pid);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
  testing::XvfbProcess xvfb;
  xvfb.start(1920, 1080);
  if (xvfb.display().empty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  setenv("DISPLAY", xvfb.display().c_str(), 1);
  std::filesystem::path root = std::filesystem::temp_directory_path() / ("quillon-startup-" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "home");
  setenv("QUILLON_HOME", (root / "home").c_str(), 1);

  testing::Subprocess probe({QUILLON_PROBE, "--at", "0,0", "--size", "400,400"});
  std::optional<std::string> ready = probe.readLine(std::chrono::seconds(10));
  if (!ready || !ready->starts_with("ready")) {
    std::fprintf(stderr, "the probe did not start\n");
    return 1;
  }

  // Each launch moves the pointer somewhere else in the probe's window.
  std::vector<std::filesystem::path> moves;
  for (int i = 0; i < 4; ++i) {
    std::string at = std::to_string(100 + 40 * i);
    moves.push_back(Project(root, "move" + std::to_string(i), {{"", "鼠标移动", at, at}}));
  }
  std::vector<double> ours, xdotool;
  for (int round = 0; round < rounds; ++round) {
    std::string at = std::to_string(120 + 40 * (round % 4));
    xdotool.push_back(ToFirstMotion(probe, {"/usr/bin/xdotool", "mousemove", at, at}));
    ours.push_back(ToFirstMotion(probe, {QUILLON_RUN, moves[static_cast<size_t>(round % 4)].string()}));
  }
  double q = bench::Median(ours), x = bench::Median(xdotool);
  std::printf("first input event after launch, median of %d: quillon-run %.1f ms, xdotool %.1f ms (%.2fx; goal <= 2x)\n",
              rounds, q, x, q / x);

  struct Kind {
    const char* name;
    std::vector<ScriptRow> rows;
  } kinds[] = {
      {"an empty script", {}},
      {"a script of five rows without searches",
       {{"", "变量赋值", "a", "1"}, {"", "等待", "1", "毫秒"}, {"", "鼠标移动", "10", "10"},
        {"", "赋值1", "a", "+", "a", "1"}, {"", "取电脑时间", "t"}}},
      {"a script with search rows", {{"", "找色", "", "90-0,0,0,0"}, {"", "找图", "p.bmp", "B90-0,0,0,0"}}},
  };
  for (const Kind& kind : kinds) {
    std::filesystem::path project = Project(root, "cpu", kind.rows);
    std::vector<double> cpu;
    for (int round = 0; round < rounds; ++round) cpu.push_back(Wait(Launch({QUILLON_RUN, project.string()})).cpu_ms);
    std::printf("processor time of quillon-run on %s, median of %d: %.1f ms%s\n", kind.name, rounds,
                bench::Median(cpu), kind.rows.empty() ? " (goal <= 30 ms)" : "");
  }

  // The program with its windows, idle on the demo project's kind of
  // script (no searches): its resident memory once its window shows.
  std::filesystem::path home = root / "gui-home";
  std::filesystem::create_directories(home);
  setenv("QUILLON_HOME", home.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);  // no session bus of its own
  pid_t gui = Launch({QUILLON_GUI});
  Wait(Launch({"/usr/bin/xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(gui)}));
  std::this_thread::sleep_for(std::chrono::seconds(2));  // settled, as a user finds it
  std::printf("resident memory of the idle program: %.1f MB (goal <= 45 MB)\n", ResidentMegabytes(gui));
  kill(gui, SIGTERM);
  Wait(gui);
  std::filesystem::remove_all(root);
  return 0;
}
