#!/usr/bin/env bash
# Takes the README's pictures: Quillon on a private Xvfb with the demo
# project, its main window (docs/main-window.png), its command editor
# (docs/editor.png) and the editor with each of its panels
# (docs/panel-*.png), the run watch (docs/run-watch.png), and the whole
# screen with the three where they open (docs/screen.png).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb.sh
./scripts/build.sh >/dev/null

home="$(mktemp -d)"
trap 'stop_xvfb; [ -n "${quillon:-}" ] && kill "$quillon" 2>/dev/null; rm -rf "$home"' EXIT
demo_home "$home"
start_xvfb 1280x1024
QUILLON_HOME="$home" ./build/bin/quillon >/dev/null 2>&1 &
quillon=$!

window=$(xdotool search --sync --name '^demo$' | head -n 1)
mkdir -p docs
shoot() {  # shoot WINDOW FILE: the window's rectangle of the screen
  eval "$(xdotool getwindowgeometry --shell "$1")"
  ./build/bin/quillon-screenshot "$2" "$X" "$Y" "$WIDTH" "$HEIGHT"
}
# Run the demo once, so the output column has something to show.
xdotool key F5
sleep 2
shoot "$window" docs/main-window.png
# "菜单" > "运行观察" (its twelfth entry), and the demo run again for it.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 20)) $((Y + 10)) click 1
sleep 0.5
xdotool key $(printf 'Down %.0s' $(seq 12)) Return
watch=$(xdotool search --sync --name '^运行观察$' | head -n 1)
xdotool key F5
sleep 2
shoot "$watch" docs/run-watch.png
xdotool windowunmap "$watch"

# "编辑" > "载入指令窗口": the menu's fourth entry.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 55)) $((Y + 10)) click 1
sleep 0.5
xdotool key Down Down Down Down Return
editor=$(xdotool search --sync --name '^ $' | head -n 1)
sleep 0.5
shoot "$editor" docs/editor.png

# Each panel: the tree takes the focus, then its node is chosen with the keys.
eval "$(xdotool getwindowgeometry --shell "$editor")"
for panel in 1:mouse 4:keyboard 7:picture 10:flow 11:variable 12:calc; do
  xdotool mousemove $((X + 70)) $((Y + 400)) click 1
  xdotool key Home $(printf 'Down %.0s' $(seq "${panel%%:*}"))
  sleep 0.5
  shoot "$editor" "docs/panel-${panel##*:}.png"
done

# The whole screen with the three windows where they open.
xdotool windowmap "$watch"
sleep 1
./build/bin/quillon-screenshot docs/screen.png
echo "wrote docs/main-window.png, docs/editor.png, docs/panel-*.png, docs/run-watch.png and docs/screen.png"
