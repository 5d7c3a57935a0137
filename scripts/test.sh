#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit
# and end-to-end tests, the same tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, and
# each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
fuzz_seconds="${QUILLON_FUZZ_SECONDS:-30}"
jobs="$(nproc)"
# Each step is announced with the time since the start, so a slow one shows.
phase() { echo "== $* ($(( SECONDS / 60 ))m$(( SECONDS % 60 ))s)"; }
# Runs the function $1 once for each further argument, as many at a time as
# there are cores; fails when any of them failed.
in_parallel() {
  local work=$1 running=0 failed=0
  shift
  for item in "$@"; do
    "$work" "$item" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait -n || failed=1
      running=$((running - 1))
    fi
  done
  while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
  done
  return "$failed"
}

./scripts/install-deps.sh

phase "build (g++)"
./scripts/build.sh
phase "tests"
ctest --test-dir build -j"$jobs" --output-on-failure --timeout 300
phase "the container image (skips where containers cannot run)"
./tests/container/container_test.sh

phase "build (clang, address and undefined-behaviour sanitizers, fuzzers)"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQUILLON_SANITIZE=ON -DQUILLON_FUZZ=ON >/dev/null
cmake --build build-asan
phase "tests under the sanitizers"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  ctest --test-dir build-asan -j"$jobs" --output-on-failure --timeout 600

phase "build (clang, thread sanitizer: the runner, the row store, the input components, the list model, the X threads)"
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLON_TSAN=ON \
  -DQUILLON_BENCH=OFF >/dev/null
# Each entry is a test program and what it is given; the main window's
# class of the GUI tests is the one with threads of its own.
race_tests=(core_tests runner_tests plugins_tests x11_tests "gui_tests MainWindowTest")
cmake --build build-tsan --target core_tests runner_tests plugins_tests x11_tests gui_tests x11_probe
phase "race checks"
# Qt's own threads synchronise in ways the sanitizer cannot see; what Qt does
# inside itself is left out, everything our code touches is checked.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 ignore_noninstrumented_modules=1 suppressions=$PWD/tests/tsan.supp"
race_check() {
  local log="build-tsan/${1// /.}.log"
  # shellcheck disable=SC2086  # the entry's words are the program and its arguments
  QT_QPA_PLATFORM=xcb timeout 600 build-tsan/bin/$1 >"$log" 2>&1 ||
    { tail -n 80 "$log"; echo "race check $1 failed"; return 1; }
  echo "-- $1 passed"
}
in_parallel race_check "${race_tests[@]}"
unset TSAN_OPTIONS

fuzz() {
  local corpus="build-asan/corpus-$1" log="build-asan/fuzz-$1.log"
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"$1"/* "$corpus"/ 2>/dev/null || true
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" "build-asan/bin/fuzz_$1" -max_total_time="$fuzz_seconds" \
    -timeout=10 -rss_limit_mb=2048 -artifact_prefix="build-asan/" -print_final_stats=1 "$corpus" >"$log" 2>&1 ||
    { tail -n 40 "$log"; echo "fuzz target $1 failed"; return 1; }
  echo "-- fuzz $1: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs"
}
phase "fuzz each target for ${fuzz_seconds}s"
in_parallel fuzz script_file ini_file vision send_keys runner recognition font_library colour_description glimmer
phase "all tests passed"
