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

./scripts/install-deps.sh

phase "build (g++)"
./scripts/build.sh
phase "tests"
ctest --test-dir build -j"$jobs" --output-on-failure --timeout 300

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
race_tests=(core_tests runner_tests plugins_tests x11_tests ui_tests)
cmake --build build-tsan --target "${race_tests[@]}" x11_probe
phase "race checks"
# Qt's own threads synchronise in ways the sanitizer cannot see; what Qt does
# inside itself is left out, everything our code touches is checked.
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 ignore_noninstrumented_modules=1 suppressions=$PWD/tests/tsan.supp"
for test in "${race_tests[@]}"; do
  echo "-- $test"
  QT_QPA_PLATFORM=xcb timeout 600 "build-tsan/bin/$test" >"build-tsan/$test.log" 2>&1 ||
    { tail -n 80 "build-tsan/$test.log"; echo "race check $test failed"; exit 1; }
done
unset TSAN_OPTIONS

for target in script_file ini_file vision send_keys runner recognition font_library colour_description glimmer; do
  phase "fuzz $target for ${fuzz_seconds}s"
  corpus="build-asan/corpus-$target"
  mkdir -p "$corpus"
  cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" "build-asan/bin/fuzz_$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="build-asan/" -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz target $target failed"; exit 1; }
done
phase "all tests passed"
