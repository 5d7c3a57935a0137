#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

inline constexpr const char* kRunUsage =
    "usage: quillon-run [--bind WINDOW] [--timeout SECONDS] [--variables] [--trace] [--report FILE]\n"
    "                   [--desktop x11|wayland|portal] PROJECT_DIR\n"
    "       quillon-run --check PROJECT_DIR\n"
    "  Runs the script of PROJECT_DIR/脚本.edb to its end, then prints every row\n"
    "  as eight tab-separated columns.\n"
    "  --bind WINDOW       bind the window with this decimal X window id (XWayland's in a\n"
    "                      Wayland session), or wayland:APP_ID for a native Wayland window\n"
    "  --desktop KIND      drive this windowing system: x11, wayland, or portal (a Wayland\n"
    "                      session through the desktop portals; default: the session's,\n"
    "                      or $QUILLON_DESKTOP)\n"
    "  --timeout SECONDS   stop the run after this many seconds (exit status 3)\n"
    "  --variables         also print the variables, as name=value after a line --\n"
    "  --trace             write one line per executed row to stderr: what it did,\n"
    "                      where it jumped, how long it took, and why a search failed\n"
    "  --control           offer the control interface on the session bus while the run\n"
    "                      goes on (quillon ctl stop|pause|step|status --instance N)\n"
    "  --report FILE       write the run's outcome as one JSON document to FILE (- for\n"
    "                      standard output, which then holds nothing else): how it\n"
    "                      ended, the rows, the variables and the trace\n"
    "  --check             do not run: print what would go wrong in the script, one\n"
    "                      \"row N: text\" a line (exit status 5 when there is any)\n";

struct RunOptions {
  std::optional<int32_t> bind;
  std::optional<std::string> bind_app_id;  // --bind wayland:APP_ID
  std::string desktop;                     // --desktop; empty for the session's
  std::optional<double> timeout_seconds;
  bool variables = false;
  bool trace = false;
  bool check = false;
  bool control = false;
  std::optional<std::string> report;  // "-" for standard output
  bool help = false;
  std::string project_dir;
};

struct ParsedRunOptions {
  std::optional<RunOptions> options;  // empty when the arguments are wrong
  std::string error;
};

ParsedRunOptions ParseRunOptions(const std::vector<std::string>& args);

// A cell as one output column: backslash, tab, LF and CR written as \\,
// \t, \n and \r, and a byte of the script file that reads as no character
// as \x and its two hexadecimal digits (\x81).
std::string EscapeCell(std::string_view text);

}  // namespace quillon
