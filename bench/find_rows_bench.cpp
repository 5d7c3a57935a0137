// "找图" rows as a script plays them, against the same capture and search
// called directly, in one run: for each mode (A, B, C, D) the time of one
// row through the runner over the time of one capture plus search on the
// program's main thread, round by round. Then, each in a fresh process,
// how much more the first "找图" row of a process costs than the rows after
// it.
//
//   bench_find_rows [rounds]
//
// Starts an Xvfb of its own (1920 x 1080) showing a noisy picture, with a
// 40 x 40 piece of it near the bottom-right corner to find.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "core/project/dialogs.h"
#include "core/project/workspace.h"
#include "core/rows/row_store.h"
#include "core/text/file_io.h"
#include "platform/x11/x11_desktop.h"
#include "runner/script_engine.h"
#include "support/subprocess.h"
#include "support/xvfb.h"
#include "vision/anchor_search.h"
#include "vision/bmp.h"
#include "vision/palette_search.h"
#include "vision/template_search.h"
#include "vision/tolerance_search.h"

using namespace quillon;

namespace {

using bench::SilentDialogs;
using bench::Median;
using bench::Ms;

constexpr int kWidth = 1920, kHeight = 1080, kPicture = 40, kPictureX = 1800, kPictureY = 1000;
constexpr int kRowsPerRun = 8;
constexpr int kIdleMs = 1500;
const char* const kModes[] = {"A", "B", "C", "D"};

std::string Query(const std::string& mode) { return (mode == "A" ? "A" : mode + "90") + "-0,0,0,0"; }

// A project whose rows are `count` "找图" rows of one mode, ready to run.
struct Script {
  RowStore rows;
  SilentDialogs dialogs;
  ProjectWorkspace workspace;
  ScriptEngine engine;
  Script(const std::filesystem::path& project, platform::Desktop& desktop)
      : workspace(project, rows, dialogs), engine(rows, workspace, dialogs, desktop, plugins::Components::Missing()) {
    workspace.LoadProject(project);
  }
  // Milliseconds for one run of `count` rows of the mode.
  double run(const std::string& mode, int count) {
    std::vector<ScriptRow> script(static_cast<size_t>(count), ScriptRow{"", "找图", "pic.bmp", Query(mode)});
    rows.assign(std::move(script));
    return Ms([&] {
      engine.StartRun();
      engine.runner().waitUntilIdle(std::chrono::minutes(5));
    });
  }
};

// The child: the first row of a fresh process against the rows after it,
// the run started at once or `idle_ms` after the program was ready (as a
// user who presses the start key).
int FirstRow(const std::string& mode, const std::filesystem::path& project, int idle_ms) {
  std::unique_ptr<platform::Desktop> desktop = platform::x11::OpenDesktop();
  if (!desktop) return 1;
  Script script(project, *desktop);
  std::vector<ScriptRow> script_rows(1, ScriptRow{"", "找图", "pic.bmp", Query(mode)});
  script.rows.assign(std::move(script_rows));
  script.engine.Prepare();
  if (idle_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
  double first = script.run(mode, 1);
  std::vector<double> later;
  for (int i = 0; i < 7; ++i) later.push_back(script.run(mode, 1));
  std::printf("%f %f\n", first, Median(later));
  return 0;
}

// The child that says where the first row's time goes: the first capture
// of the process against the next, and the first search against the next.
int Pieces(const std::string& mode, const std::filesystem::path& project) {
  std::unique_ptr<platform::Desktop> desktop = platform::x11::OpenDesktop();
  if (!desktop) return 1;
  std::string picture = *ReadFileBytes(project / "data" / "pic.bmp").bytes;
  std::optional<vision::TemporaryCaptureFile> picture_file = vision::TemporaryCaptureFile::Write(picture);
  std::string capture;
  auto search = [&] {
    if (mode == "A") return vision::RowStripSearch(capture, picture);
    if (mode == "B") return vision::TolerancePixelSearch(capture, picture, 0, 0, kWidth, kHeight, "111111", 90, 0).point;
    if (mode == "C") return vision::RandomAnchorSearch(capture, picture, 90, true, 90, true);
    std::optional<vision::TemporaryCaptureFile> file = vision::TemporaryCaptureFile::Write(capture);
    return vision::TemplateMatchSearch(file->path().string(), picture_file->path().string(), 0.9);
  };
  double capture1 = Ms([&] { capture = desktop->captureScreen(); });
  double capture2 = Ms([&] { capture = desktop->captureScreen(); });
  double search1 = Ms([&] { search(); });
  double search2 = Ms([&] { search(); });
  std::printf("%f %f %f %f\n", capture1, capture2, search1, search2);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--first") return FirstRow(argv[2], argv[3], std::atoi(argv[4]));
  if (argc == 4 && std::string(argv[1]) == "--pieces") return Pieces(argv[2], argv[3]);
  int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 7;

  testing::XvfbProcess xvfb;
  xvfb.start(kWidth, kHeight);
  if (xvfb.display().empty()) {
    std::fprintf(stderr, "bench_find_rows: Xvfb did not start\n");
    return 1;
  }
  std::filesystem::path project = std::filesystem::temp_directory_path() / ("quillon-find-rows-" + std::to_string(getpid()));
  std::filesystem::create_directories(project / "data");
  std::ofstream(project / "脚本.edb", std::ios::binary).flush();

  // The screen: noise, shown by a probe window over all of it.
  vision::RgbImage screen{kWidth, kHeight, std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 3)};
  std::mt19937 random(7);
  for (uint8_t& b : screen.pixels) b = static_cast<uint8_t>(random());
  vision::RgbImage piece{kPicture, kPicture, {}};
  for (int y = 0; y < kPicture; ++y) {
    const uint8_t* row = screen.at(kPictureX, kPictureY + y);
    piece.pixels.insert(piece.pixels.end(), row, row + kPicture * 3);
  }
  std::string picture = vision::EncodeBmp24(piece);
  WriteFileAtomically(project / "data" / "pic.bmp", picture);
  WriteFileAtomically(project / "screen.bmp", vision::EncodeBmp24(screen));
  testing::Subprocess probe({QUILLON_PROBE, "--at", "0,0", "--image", (project / "screen.bmp").string()});
  if (!probe.readLine(std::chrono::seconds(10))) {
    std::fprintf(stderr, "bench_find_rows: the probe did not start\n");
    return 1;
  }
  std::unique_ptr<platform::Desktop> desktop = platform::x11::OpenDesktop();
  // Until the probe has painted the picture.
  for (int i = 0; i < 500; ++i) {
    if (vision::RowStripSearch(desktop->captureScreen(), picture).found()) break;
    usleep(10000);
  }

  // Each mode as the find command calls it, on this thread.
  std::optional<vision::TemporaryCaptureFile> picture_file = vision::TemporaryCaptureFile::Write(picture);
  auto direct = [&](const std::string& mode) -> vision::SearchResult {
    std::string capture = desktop->captureScreen();
    if (mode == "A") return vision::RowStripSearch(capture, picture);
    if (mode == "B") {
      return vision::TolerancePixelSearch(capture, picture, 0, 0, kWidth, kHeight, "111111", 90, 0).point;
    }
    if (mode == "C") return vision::RandomAnchorSearch(capture, picture, 90, true, 90, true);
    std::optional<vision::TemporaryCaptureFile> file = vision::TemporaryCaptureFile::Write(capture);
    return vision::TemplateMatchSearch(file->path().string(), picture_file->path().string(), 0.9);
  };

  std::printf("%-6s %14s %14s %12s %8s\n", "mode", "row ms", "direct ms", "row/direct", "found");
  {
    Script script(project, *desktop);
    for (const char* mode : kModes) {
      vision::SearchResult found = direct(mode);
      script.run(mode, 1);  // the first row of the process is measured below
      std::vector<double> row_times, direct_times, ratios;
      for (int round = 0; round < rounds; ++round) {
        double row = script.run(mode, kRowsPerRun) / kRowsPerRun;
        double call = Ms([&] {
                        for (int i = 0; i < kRowsPerRun; ++i) direct(mode);
                      }) / kRowsPerRun;
        row_times.push_back(row);
        direct_times.push_back(call);
        ratios.push_back(row / call);
      }
      std::printf("%-6s %14.2f %14.2f %12.2f %5d,%d\n", mode, Median(row_times), Median(direct_times), Median(ratios),
                  found.x, found.y);
    }
  }

  std::printf("\nfirst \"找图\" row of a fresh process (median of %d processes): the run started at once,\n"
              "and started %d ms after the program was ready\n",
              std::max(3, rounds / 2), kIdleMs);
  std::printf("%-6s %14s %14s %12s %14s %12s\n", "mode", "first row ms", "later rows ms", "extra ms", "idle first ms",
              "idle extra");
  for (const char* mode : kModes) {
    std::vector<double> firsts, laters, extras, idle_firsts, idle_extras;
    for (int i = 0; i < std::max(3, rounds / 2); ++i) {
      for (int idle : {0, kIdleMs}) {
        testing::Subprocess child({"/proc/self/exe", "--first", mode, project.string(), std::to_string(idle)});
        std::optional<std::string> line = child.readLine(std::chrono::minutes(2));
        double first = 0, later = 0;
        if (!line || std::sscanf(line->c_str(), "%lf %lf", &first, &later) != 2) {
          std::fprintf(stderr, "bench_find_rows: the child for mode %s said nothing\n", mode);
          continue;
        }
        if (idle == 0) {
          firsts.push_back(first);
          laters.push_back(later);
          extras.push_back(first - later);
        } else {
          idle_firsts.push_back(first);
          idle_extras.push_back(first - later);
        }
      }
    }
    if (extras.empty() || idle_extras.empty()) continue;
    std::printf("%-6s %14.2f %14.2f %12.2f %14.2f %12.2f\n", mode, Median(firsts), Median(laters), Median(extras),
                Median(idle_firsts), Median(idle_extras));
  }
  std::printf("\nwhere the first row's time goes (fresh processes, direct calls, medians)\n");
  std::printf("%-6s %14s %14s %14s %14s\n", "mode", "1st capture", "2nd capture", "1st search", "2nd search");
  for (const char* mode : kModes) {
    std::vector<double> pieces[4];
    for (int i = 0; i < std::max(3, rounds / 2); ++i) {
      testing::Subprocess child({"/proc/self/exe", "--pieces", mode, project.string()});
      std::optional<std::string> line = child.readLine(std::chrono::minutes(2));
      double p[4];
      if (!line || std::sscanf(line->c_str(), "%lf %lf %lf %lf", &p[0], &p[1], &p[2], &p[3]) != 4) continue;
      for (int k = 0; k < 4; ++k) pieces[k].push_back(p[k]);
    }
    if (pieces[0].empty()) continue;
    std::printf("%-6s %14.2f %14.2f %14.2f %14.2f\n", mode, Median(pieces[0]), Median(pieces[1]), Median(pieces[2]),
                Median(pieces[3]));
  }
  std::printf("(row: one \"找图\" row of a run of %d through the runner on its worker thread; direct: the\n"
              " same capture and search called on the main thread; ratios taken round by round)\n",
              kRowsPerRun);
  probe.stop();
  std::filesystem::remove_all(project);
  return 0;
}
