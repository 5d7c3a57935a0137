#!/usr/bin/env bash
# Installs what is missing, builds Quillon and starts it on the project
# opened last, the first time on the demo project (a copy in build/home, the
# program folder of these runs). Without a display it runs on a private Xvfb
# and says how to look at it.
#
#   ./scripts/run.sh                   the program with its windows
#   ./scripts/run.sh --headless [ARGS] quillon-run on the demo project (or ARGS)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb.sh
./scripts/install-deps.sh
# Only what runs: the programs and the vision bridge (the test command
# builds the tests and benchmarks).
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target quillon quillon-run glimmer quillon-screenshot

# Qt wants a private runtime folder; a session without one gets its own.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$PWD/build/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
fi

# Without a session bus, Qt's accessibility would autolaunch one that stays
# after the program ends; a bus of the program's own ends with it.
session=()
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
  session=(dbus-run-session --dbus-daemon="$PWD/scripts/quiet-dbus-daemon.sh" --)
fi

export QUILLON_HOME="${QUILLON_HOME:-$PWD/build/home}"
demo_home "$QUILLON_HOME"

if [ "${1:-}" = "--headless" ]; then
  shift
  [ $# -eq 0 ] && set -- --variables "$QUILLON_HOME/demo"
  exec ./build/bin/quillon-run "$@"
fi

if [ -n "${DISPLAY:-}" ]; then
  exec "${session[@]}" ./build/bin/quillon
fi

start_xvfb 1280x1024
trap stop_xvfb EXIT
echo "There is no display: Quillon runs on the private display $DISPLAY with the project opened last"
echo "in $QUILLON_HOME (the demo project the first time)."
echo "To look at it, from another terminal:"
echo "  DISPLAY=$DISPLAY ./build/bin/quillon-screenshot quillon.png   # a picture of the screen"
echo "  x11vnc -display $DISPLAY -localhost                        # then a VNC viewer on localhost"
echo "  DISPLAY=$DISPLAY xdotool key F5                              # run the script (F6 stops it)"
echo "Ctrl+C ends it."
"${session[@]}" ./build/bin/quillon
