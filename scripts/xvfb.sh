# Sourced by the scripts: start_xvfb WIDTHxHEIGHT starts an Xvfb of our own
# on a free display and sets DISPLAY and XVFB_PID; stop_xvfb ends it.

start_xvfb() {
  local size="${1:-1280x1024}" number_file
  number_file="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$number_file" ]; then
    echo "Xvfb did not start" >&2
    rm -f "$number_file"
    return 1
  fi
  export DISPLAY=":$(tr -d '\n' < "$number_file")"
  rm -f "$number_file"
}

stop_xvfb() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
}

# A program folder whose recorded project is a copy of the demo project.
demo_home() {
  local home="$1"
  mkdir -p "$home"
  if [ ! -f "$home/脚本配置.ini" ]; then
    rm -rf "$home/demo"
    cp -r examples/demo "$home/demo"
    printf '[路径]\r\n脚本目录=%s\r\n' "$home/demo" | iconv -f UTF-8 -t GB18030 > "$home/脚本配置.ini"
  fi
}
